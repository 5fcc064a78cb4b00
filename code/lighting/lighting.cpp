/*
 * Collects a frame's lights in one fixed table, narrows them to a list per object, and hands them
 * to the renderer or works out vertex colours in software. Adding fills the table after
 * light_reset; light_select_for_object and light_select_in_box then build lists of pointers into
 * it, stacked by level. light_rotate_all has to follow the selection and the setting of the
 * instance frame, because the colour functions read the local coordinates it writes. Lists hold
 * pointers, not copies, so a selection is good only until light_reset lets the records be reused.
 * The console command at the end changes the settings the other functions read.
 */
#include "lighting/lighting.h"
#include "lighting/lighting_internal.h"

#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "render/3d.h"

#include <algorithm>
#include <cmath>

// Records are handed out from the front and never given back singly. The directional list and the
// selection levels point into this array, so entries must not be moved within a frame.
light lights[LIGHT_MAX_LIGHTS];
int light_count = 0;

float light_ambient = 0.15f;
float light_reflective = 0.75f;
// Checked when a point or tube light is added: zero refuses new ones, but those already in the
// table stay. Directional lights ignore it.
int light_dynamic = 1;
// Read twice for a directional light: when it is added, to pick the sign of the stored direction,
// and again when it is applied. Both steps need the same value.
int light_mode = LIGHT_MODE_NORMAL;
int light_all_off = 0;
// Settings.
static double light_specular_exponent = 16.0;
int light_in_shadow = 0;

// The directional lights in the order they were added.
static light *Light_directional[LIGHT_MAX_LIGHTS];
// Grows only together with light_count, so it cannot pass the end of the list above.
static int Light_directional_count = 0;

// Selection levels 1..LIGHT_MAX_LEVELS (index 0 stays empty).
struct light_level {
    int count;
    // Room for the whole table. A selection appends each light at most once, so appending needs no
    // bounds check.
    light *list[LIGHT_MAX_LIGHTS];
};
// The extra entry makes index LIGHT_MAX_LEVELS valid. Level 0 is reached by popping from level 1;
// nothing writes to it, so its count stays 0 and loops over it do nothing.
static light_level Light_levels[LIGHT_MAX_LEVELS + 1];
int light_current_level = 1;

// Selections refused because every level was in use; their pops are absorbed.
static int Light_refused_levels = 0;

// The exponent of the specular term: "-spec_exp" when given, else the default.
static double light_spec_exponent()
{
    // Zero or a negative value counts as not given.
    return (Cmdline_spec_exp > 0.0f) ? (double)Cmdline_spec_exp : light_specular_exponent;
}

void light_reset()
{
    Light_directional_count = 0;
    light_count = 0;
    Light_refused_levels = 0;
    if (!light_all_off) {
        light_current_level = 1;
        Light_levels[1].count = 0;
    }
}

// The next free record filled with what every kind shares; null when no
// light may be added.
static light *light_take_record(float brightness, float r, float g, float b, float spec_r, float spec_g,
                                float spec_b, bool use_specular)
{
    // The last light that fits gets index 255; the next request returns null and the adding
    // functions drop the light silently.
    if (light_all_off || light_count >= LIGHT_MAX_LIGHTS) {
        return nullptr;
    }
    // Records are reused from frame to frame, so the whole record is cleared before it is filled;
    // otherwise a point light could keep the second end of an earlier tube. The slot is taken
    // before the count rises, so the first light has slot 0.
    light *l = &lights[light_count];
    *l = light();
    l->slot = light_count;
    light_count++;

    l->brightness = brightness;
    l->red = r;
    l->green = g;
    l->blue = b;
    if (use_specular) {
        l->spec_red = spec_r;
        l->spec_green = spec_g;
        l->spec_blue = spec_b;
    } else {
        l->spec_red = r;
        l->spec_green = g;
        l->spec_blue = b;
    }
    // The cleared record holds 0 here, which is a valid object number: left alone, only_objnum
    // would tie the light to object 0. Callers overwrite these afterwards where needed.
    l->tag_objnum = -1;
    l->only_objnum = -1;
    return l;
}

static void light_set_radii(light *l, float inner_radius, float outer_radius)
{
    // Selection and fall-off compare squared distances, so each radius and its square must change
    // together; set them through this function.
    l->inner_radius = inner_radius;
    l->inner_radius_sq = inner_radius * inner_radius;
    l->outer_radius = outer_radius;
    l->outer_radius_sq = outer_radius * outer_radius;
}

// The common start of every light that dynamic lighting may switch off:
// null when it is off or the table is full.
static light *light_take_dynamic(int kind, const vec3d *pos, float inner_radius, float outer_radius, float brightness,
                                 float r, float g, float b, float spec_r, float spec_g, float spec_b,
                                 bool use_specular)
{
    // Tested before a record is taken, so a refused light uses no place in the table.
    if (!light_dynamic) {
        return nullptr;
    }
    light *l = light_take_record(brightness, r, g, b, spec_r, spec_g, spec_b, use_specular);
    if (!l) {
        return nullptr;
    }
    l->kind = kind;
    l->pos_world = *pos;
    light_set_radii(l, inner_radius, outer_radius);
    return l;
}

void light_add_directional(const vec3d *dir, float brightness, float r, float g, float b, float spec_r,
                           float spec_g, float spec_b, bool use_specular)
{
    light *l = light_take_record(brightness, r, g, b, spec_r, spec_g, spec_b, use_specular);
    if (!l) {
        return;
    }
    l->kind = LIGHT_DIRECTIONAL;
    // Normal mode stores the reverse of dir, darken mode stores dir itself. light_apply_rgb
    // negates its dot product, so normal mode acts on surfaces facing the light and darken mode on
    // those facing away. With dir (0,1,0) and normal (0,1,0), the product comes out as +1 in
    // normal mode and -1, which is skipped, in darken mode.
    vec3d_copy_scale(&l->pos_world, dir, (light_mode == LIGHT_MODE_NORMAL) ? -1.0f : 1.0f);
    light_set_radii(l, 0.0f, 0.0f);
    Light_directional[Light_directional_count++] = l;
}

void light_add_point(const vec3d *pos, float inner_radius, float outer_radius, float brightness, float r, float g,
                     float b, int tag_objnum, float spec_r, float spec_g, float spec_b, bool use_specular)
{
    light *l = light_take_dynamic(LIGHT_POINT, pos, inner_radius, outer_radius, brightness, r, g, b, spec_r, spec_g,
                                  spec_b, use_specular);
    if (l) {
        l->tag_objnum = tag_objnum;
    }
}

void light_add_point_for_object(const vec3d *pos, float inner_radius, float outer_radius, float brightness, float r,
                                float g, float b, int objnum, float spec_r, float spec_g, float spec_b,
                                bool use_specular)
{
    light *l = light_take_dynamic(LIGHT_POINT, pos, inner_radius, outer_radius, brightness, r, g, b, spec_r, spec_g,
                                  spec_b, use_specular);
    if (l) {
        // A negative objnum leaves the light open to every object, since selection treats only
        // values of 0 and up as a restriction.
        l->only_objnum = objnum;
    }
}

void light_add_tube_segment(const vec3d *end1, const vec3d *end2, float inner_radius, float outer_radius,
                            float brightness, float r, float g, float b, int objnum, float spec_r, float spec_g,
                            float spec_b, bool use_specular)
{
    light *l = light_take_dynamic(LIGHT_TUBE, end1, inner_radius, outer_radius, brightness, r, g, b, spec_r, spec_g,
                                  spec_b, use_specular);
    if (l) {
        l->pos2_world = *end2;
        l->only_objnum = objnum;
    }
}

// Rebuilds levels 1 and 2 from the table whatever the current level was, so deeper selections
// still open are discarded. One pop afterwards leads back to level 1, which then holds every light
// of the frame.
int light_select_for_object(int objnum, const vec3d *pos, float radius)
{
    if (light_all_off) {
        return 0;
    }

    light_level *all = &Light_levels[1];
    all->count = 0;
    for (int i = 0; i < light_count; i++) {
        all->list[all->count++] = &lights[i];
    }

    // Refusals belong to the nesting just discarded; a leftover count would swallow pops meant for
    // the new selection.
    Light_refused_levels = 0;
    light_current_level = 2;
    light_level *selected = &Light_levels[2];
    selected->count = 0;
    for (int i = 0; i < light_count; i++) {
        light *l = &lights[i];
        if (l->kind == LIGHT_POINT) {
            if (l->only_objnum >= 0 && l->only_objnum != objnum) {
                continue;
            }
            // Two spheres overlap when their centres are closer than the sum of the radii. With
            // radius 5 and outer radius 20 the reach is 25: a light 24 away is kept (576 < 625),
            // one exactly 25 away is not.
            const float reach = radius + l->outer_radius;
            if (vec3d_dist_squared(&l->pos_world, pos) < reach * reach) {
                selected->list[selected->count++] = l;
            }
        } else if (l->kind == LIGHT_TUBE) {
            // Tubes are matched by object alone; distance counts only later, in light_falloff.
            // Directional lights match neither branch, as they are applied from their own list.
            if (l->only_objnum == objnum) {
                selected->list[selected->count++] = l;
            }
        }
    }
    return selected->count;
}

// True when p lies within the box grown by margin on every axis.
static bool light_point_in_box(const vec3d *p, const vec3d *box_min, const vec3d *box_max, float margin)
{
    // A cheap bound that can keep a little too much near corners: a light with margin 10 that lies
    // 9 beyond the box on both x and y passes, though it is about 12.7 from the corner. The
    // fall-off later gives such a light no effect out there.
    return p->x >= box_min->x - margin && p->x <= box_max->x + margin && p->y >= box_min->y - margin &&
           p->y <= box_max->y + margin && p->z >= box_min->z - margin && p->z <= box_max->z + margin;
}

int light_select_in_box(const vec3d *box_min, const vec3d *box_max)
{
    // There is no list above the last level. Counting the refusal lets its matching pop be
    // ignored, so the selection that stayed is not dropped too early.
    if (light_current_level >= LIGHT_MAX_LEVELS) {
        Warning("Light selection levels exhausted (%d): selection kept as it was\n", LIGHT_MAX_LEVELS);
        Light_refused_levels++;
        return Light_levels[LIGHT_MAX_LEVELS].count;
    }

    // The source level is only read and the result goes one level up, which is why a pop needs no
    // more than a decrement.
    const light_level *from = &Light_levels[light_current_level];
    light_level *to = &Light_levels[light_current_level + 1];
    to->count = 0;
    for (int i = 0; i < from->count; i++) {
        light *l = from->list[i];
        if (l->kind == LIGHT_POINT) {
            if (light_point_in_box(&l->pos_world, box_min, box_max, l->outer_radius)) {
                to->list[to->count++] = l;
            }
        } else if (l->kind == LIGHT_TUBE) {
            if (light_point_in_box(&l->pos_world, box_min, box_max, l->outer_radius) ||
                light_point_in_box(&l->pos2_world, box_min, box_max, l->outer_radius)) {
                to->list[to->count++] = l;
            }
        }
    }
    light_current_level++;
    return to->count;
}

void light_select_pop()
{
    if (light_all_off) {
        return;
    }
    // Refused selections are the innermost, so their pops come first. At level 16 with two
    // refusals, two pops leave the level at 16 and the third brings it to 15.
    if (Light_refused_levels > 0) {
        Light_refused_levels--;
        return;
    }
    if (light_current_level <= 0) {
        Warning("light_select_pop without a matching selection\n");
        return;
    }
    light_current_level--;
}

// Moves one light into the current instance frame.
static void light_to_instance(light *l)
{
    // A direction has no position, so it is only rotated; subtracting the origin would change
    // where it points.
    if (l->kind == LIGHT_DIRECTIONAL) {
        vec3d_rotate(&l->pos_local, &l->pos_world, &r3d_instance_orient);
        return;
    }
    vec3d delta;
    vec3d_sub(&delta, &l->pos_world, &r3d_instance_origin);
    vec3d_rotate(&l->pos_local, &delta, &r3d_instance_orient);
    if (l->kind == LIGHT_TUBE) {
        vec3d_sub(&delta, &l->pos2_world, &r3d_instance_origin);
        vec3d_rotate(&l->pos2_local, &delta, &r3d_instance_orient);
    }
}

// The current selection level, or null when there is none.
static const light_level *light_level_current()
{
    if (light_current_level < 0 || light_current_level > LIGHT_MAX_LEVELS) {
        return nullptr;
    }
    return &Light_levels[light_current_level];
}

// Needed again whenever the instance frame or the selection changes. Every run starts from the
// world coordinates, so repeating it does not accumulate rotation.
void light_rotate_all()
{
    if (light_all_off) {
        return;
    }
    const light_level *level = light_level_current();
    if (level) {
        for (int i = 0; i < level->count; i++) {
            light_to_instance(level->list[i]);
        }
    }
    for (int i = 0; i < Light_directional_count; i++) {
        light_to_instance(Light_directional[i]);
    }
}

void light_send_to_renderer()
{
    // Emptied first, so lights sent for the previous object do not pile up.
    gr_screen.gf_reset_lights();
    for (int i = 0; i < Light_directional_count; i++) {
        gr_screen.gf_add_light(Light_directional[i]);
    }
    const light_level *level = light_level_current();
    if (level) {
        for (int i = 0; i < level->count; i++) {
            gr_screen.gf_add_light(level->list[i]);
        }
    }
}

// The flag stays until the next call; light_reset does not clear it.
void light_set_in_shadow(int in_shadow)
{
    light_in_shadow = in_shadow;
}

// Offset from pos to a point or tube light and its squared length. Returns
// false for a tube when pos lies beyond either end of the segment.
static bool light_offset_to(const light *l, const vec3d *pos, vec3d *offset, float *dist_sq)
{
    // Works on local coordinates, so pos must be in the instance frame last used by
    // light_rotate_all. A tube shines from the point on its axis nearest to pos, not from either
    // end.
    if (l->kind == LIGHT_TUBE) {
        vec3d nearest;
        float dist = 0.0f;
        if (vec3d_closest_point_on_segment(pos, &l->pos_local, &l->pos2_local, &nearest, &dist) != 0) {
            return false;
        }
        vec3d_sub(offset, &nearest, pos);
        *dist_sq = dist * dist;
        return true;
    }
    vec3d_sub(offset, &l->pos_local, pos);
    *dist_sq = vec3d_mag_squared(offset);
    return true;
}

// value scaled by the fall-off between the radii; false when out of reach.
static bool light_falloff(const light *l, float dist_sq, float *value)
{
    // The fade is linear in squared distance, not in distance. With radii 10 and 20 and a distance
    // of 15, the factor is 1 - (225 - 100) / (400 - 100), about 0.58. Equal radii never reach the
    // division, because one of the other two outcomes applies first.
    if (l->inner_radius_sq > dist_sq) {
        return true;
    }
    if (dist_sq < l->outer_radius_sq) {
        *value *= 1.0f - (dist_sq - l->inner_radius_sq) / (l->outer_radius_sq - l->inner_radius_sq);
        return true;
    }
    return false;
}

static ubyte light_channel(float value, int full)
{
    if (value < 0.0f) {
        return 0;
    }
    if (value > 1.0f) {
        return (ubyte)full;
    }
    // Truncates rather than rounds: 0.5 with full 255 gives 127.
    return (ubyte)(int)(value * (float)full);
}

static float light_clamp(float value, float hi)
{
    if (value < 0.0f) {
        return 0.0f;
    }
    return (value > hi) ? hi : value;
}

// One light's share of amount in the current mode: added in its colour when
// lighting normally, taken from every channel (down to 0) when darkening.
static void light_mode_apply(float *rval, float *gval, float *bval, float red, float green, float blue, float amount)
{
    // Darkening ignores the light's colour: a channel at 0.15 drops to 0.05 for an amount of 0.1,
    // and to 0 for 0.4. Any other mode value changes nothing.
    if (light_mode == LIGHT_MODE_NORMAL) {
        *rval += red * amount;
        *gval += green * amount;
        *bval += blue * amount;
    } else if (light_mode == LIGHT_MODE_DARKEN) {
        *rval = std::max(0.0f, *rval - amount);
        *gval = std::max(0.0f, *gval - amount);
        *bval = std::max(0.0f, *bval - amount);
    }
}

void light_apply_rgb(ubyte *r, ubyte *g, ubyte *b, const vec3d *pos, const vec3d *norm, float static_level)
{
    // Comes before the light_all_off test, so at this detail setting the static level decides the
    // grey even with lighting off. At higher detail, lighting off means full white.
    if (Detail.lighting == 0) {
        const ubyte level = (ubyte)(int)(static_level * 255.0f);
        *r = *g = *b = level;
        return;
    }
    if (light_all_off) {
        *r = *g = *b = 255;
        return;
    }

    float rval = light_ambient, gval = light_ambient, bval = light_ambient;

    if (!light_in_shadow) {
        for (int i = 0; i < Light_directional_count; i++) {
            const light *l = Light_directional[i];
            const float ltmp = -vec3d_dot(&l->pos_local, norm) * l->brightness * light_reflective;
            if (ltmp <= 0.0f) {
                continue;
            }
            light_mode_apply(&rval, &gval, &bval, l->red, l->green, l->blue, ltmp);
        }
    }

    // The cap leaves headroom for the selected lights added below. Ambient 0.15 plus 0.75 from a
    // white light gives 0.9, capped to 0.75; a static_level of 0.5 makes that 0.375. Only this
    // part is scaled by static_level.
    rval = light_clamp(rval, 0.75f) * static_level;
    gval = light_clamp(gval, 0.75f) * static_level;
    bval = light_clamp(bval, 0.75f) * static_level;

    const light_level *level = light_level_current();
    for (int i = 0; level && i < level->count; i++) {
        const light *l = level->list[i];
        // After a pop back to level 1 the list holds directional lights too. They were handled
        // above, so they must not count twice.
        if (l->kind == LIGHT_DIRECTIONAL) {
            continue;
        }
        vec3d to_light;
        float dist_sq = 0.0f;
        if (!light_offset_to(l, pos, &to_light, &dist_sq)) {
            continue;
        }
        // Surfaces turned away from the light get nothing, so light_falloff only ever scales a
        // positive value here.
        float ltmp = vec3d_dot(&to_light, norm);
        if (ltmp <= 0.0f) {
            continue;
        }
        if (!light_falloff(l, dist_sq, &ltmp)) {
            continue;
        }
        // Selected lights add in both modes; light_mode governs directional lights only.
        const float add = ltmp * l->brightness * 0.25f;
        rval += l->red * add;
        gval += l->green * add;
        bval += l->blue * add;
    }

    const float biggest = std::max(rval, std::max(gval, bval));
    // Dividing all channels by the largest keeps the hue, where clamping each one would shift it:
    // (2, 1, 0.5) becomes (1, 0.5, 0.25).
    if (biggest > 1.0f) {
        rval /= biggest;
        gval /= biggest;
        bval /= biggest;
    }

    *r = light_channel(rval, 255);
    *g = light_channel(gval, 255);
    *b = light_channel(bval, 255);
}

void light_specular_rgb(ubyte *r, ubyte *g, ubyte *b, const vec3d *pos, const vec3d *norm, const vec3d *eye)
{
    if (!Cmdline_spec || Detail.lighting == 0 || light_all_off) {
        *r = *g = *b = 0;
        return;
    }

    const double exponent = light_spec_exponent();
    vec3d view;
    // View and normal are brought to unit length, so the dot products below are cosines that can
    // be raised to the exponent.
    vec3d_sub(&view, eye, pos);
    vec3d_normalize(&view);
    vec3d n;
    vec3d_copy_normalize(&n, norm);

    float rval = 0.0f, gval = 0.0f, bval = 0.0f;
    for (int i = 0; i < Light_directional_count; i++) {
        const light *l = Light_directional[i];
        vec3d half;
        // In normal mode pos_local points away from the light, so subtracting it adds the
        // direction toward the light and gives the half vector between light and eye.
        vec3d_sub(&half, &view, &l->pos_local);
        vec3d_normalize(&half);
        const float s = (float)pow((double)vec3d_dot(&half, &n), exponent) * l->brightness * Cmdline_spec_static;
        if (s <= 0.0f) {
            continue;
        }
        // The channels start at 0, so in darken mode the subtraction leaves them there and
        // directional lights give no highlight.
        light_mode_apply(&rval, &gval, &bval, l->spec_red, l->spec_green, l->spec_blue, s);
    }

    rval = light_clamp(rval, 0.75f);
    gval = light_clamp(gval, 0.75f);
    bval = light_clamp(bval, 0.75f);

    const light_level *level = light_level_current();
    for (int i = 0; level && i < level->count; i++) {
        const light *l = level->list[i];
        if (l->kind == LIGHT_DIRECTIONAL) {
            continue;
        }
        vec3d to_light;
        float dist_sq = 0.0f;
        if (!light_offset_to(l, pos, &to_light, &dist_sq)) {
            continue;
        }
        const float factor = (l->kind == LIGHT_TUBE) ? Cmdline_spec_tube : Cmdline_spec_point;
        // Normalising loses the length, but dist_sq has already kept the distance that
        // light_falloff needs.
        vec3d_normalize(&to_light);
        vec3d half;
        vec3d_add(&half, &view, &to_light);
        vec3d_normalize(&half);
        float s = (float)pow((double)vec3d_dot(&half, &n), exponent) * l->brightness * factor;
        if (s <= 0.0f) {
            continue;
        }
        if (!light_falloff(l, dist_sq, &s)) {
            continue;
        }
        const float add = s * l->brightness * factor * 0.25f;
        rval += l->spec_red * add;
        gval += l->spec_green * add;
        bval += l->spec_blue * add;
    }

    *r = light_channel(rval, 254);
    *g = light_channel(gval, 254);
    *b = light_channel(bval, 254);
}

int light_get_global_count()
{
    return Light_directional_count;
}

int light_get_global_dir(vec3d *out, int n)
{
    // The index is tested before out, so a null out can be used to ask whether light n exists.
    if (n < 0 || n >= Light_directional_count) {
        return 0;
    }
    if (!out) {
        return 1;
    }
    *out = Light_directional[n]->pos_world;
    // Undoes the sign change made by light_add_directional: a stored (0,-1,0) comes back as
    // (0,1,0). Darken mode stored the direction unchanged.
    if (light_mode != LIGHT_MODE_DARKEN) {
        vec3d_scale(out, -1.0f);
    }
    return 1;
}

// A value between 0 and 1 for a setting of the "light" command; out of range
// asks for the usage.
static void light_read_unit_value(float *setting)
{
    console_get_arg(CONSOLE_ARG_FLOAT);
    // Both limits are accepted. A value outside them leaves the setting as it was and only raises
    // console_help.
    if (console_arg_float < 0.0f || console_arg_float > 1.0f) {
        console_help = 1;
    } else {
        *setting = console_arg_float;
    }
}

CONSOLE_COMMAND(light, "Changes lighting parameters")
{
    // The flags act as stages: a bad word here sets console_help, the next block prints the usage
    // and clears console_status, and so the current settings are not printed as well.
    if (console_process) {
        console_get_arg(CONSOLE_ARG_WORD);
        if (!strcmp(console_arg_text, "ambient")) {
            light_read_unit_value(&light_ambient);
        } else if (!strcmp(console_arg_text, "reflect")) {
            light_read_unit_value(&light_reflective);
        } else if (!strcmp(console_arg_text, "default")) {
            light_mode = LIGHT_MODE_NORMAL;
            light_ambient = 0.15f;
            light_reflective = 0.75f;
            light_dynamic = 0;
        } else if (!strcmp(console_arg_text, "mode")) {
            console_get_arg(CONSOLE_ARG_WORD);
            if (!strcmp(console_arg_text, "light")) {
                light_mode = LIGHT_MODE_NORMAL;
            } else if (!strcmp(console_arg_text, "darken")) {
                light_mode = LIGHT_MODE_DARKEN;
            } else {
                console_help = 1;
            }
        } else if (!strcmp(console_arg_text, "dynamic")) {
            // The argument is optional; without one the setting is toggled.
            console_get_arg(CONSOLE_ARG_TRUE | CONSOLE_ARG_FALSE | CONSOLE_ARG_NONE);
            if (console_arg_type & CONSOLE_ARG_TRUE) {
                light_dynamic = 1;
            } else if (console_arg_type & CONSOLE_ARG_FALSE) {
                light_dynamic = 0;
            } else if (console_arg_type & CONSOLE_ARG_NONE) {
                light_dynamic = !light_dynamic;
            }
        } else if (!strcmp(console_arg_text, "on")) {
            light_all_off = 0;
        } else if (!strcmp(console_arg_text, "off")) {
            // Lights added while this is set are refused, not stored for later, so after "on" they
            // appear only once they are added again.
            light_all_off = 1;
        } else {
            console_help = 1;
        }
    }

    if (console_help) {
        console_printf("Usage: light keyword\nWhere keyword can be in the following forms:\n");
        console_printf("light on|off          Turns all lighting on/off\n");
        console_printf("light default         Resets lighting to all default values\n");
        console_printf("light ambient X       Where X is the ambient light between 0 and 1.0\n");
        console_printf("light reflect X       Where X is the material reflectiveness between 0 and 1.0\n");
        console_printf("light dynamic [bool]  Toggles dynamic lighting on/off\n");
        console_printf("light mode [light|darken]   Changes the lighting mode.\n");
        console_printf("   Where 'light' means the global light adds light.\n");
        console_printf("   and 'darken' means the global light subtracts light.\n");
        console_status = 0;
    }

    if (console_status) {
        console_printf("Ambient light is set to %.2f\n", light_ambient);
        console_printf("Reflective light is set to %.2f\n", light_reflective);
        console_printf("Dynamic lighting is: %s\n", light_dynamic ? "on" : "off");
        switch (light_mode) {
        case LIGHT_MODE_NORMAL:
            console_printf("Lighting mode is: light\n");
            break;
        case LIGHT_MODE_DARKEN:
            console_printf("Lighting mode is: darken\n");
            break;
        default:
            console_printf("Lighting mode is: UNKNOWN\n");
            break;
        }
    }
}
