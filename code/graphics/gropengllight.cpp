/*
 * Moves scene lights from the renderer slots into the driver: slot 81 appends converted records,
 * opengl_sort_lights orders them, and opengl_load_light_batch copies one slice at a time into the
 * light units. Sorting has to come after the last light is added, because a batch is plain index
 * arithmetic over the record array. GL_light_enabled mirrors which units are on and must change
 * together with glEnable and glDisable. GL_lighting_flag gates batch loading and materials, while
 * OpenGL's own lighting switch is tracked separately. The centre light borrows unit 0 between its
 * start and end calls.
 */
#include "graphics/gropengllight.h"
#include "graphics/gropengllight_internal.h"

#include "cmdline/cmdline.h"
#include "graphics/gropengl.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropengltnl.h"
#include "lighting/lighting.h"
#include "render/3d.h"

#include <algorithm>
#include <cfloat>

// Room for OGL_MAX_LIGHTS records, of which the first Num_active_gl_lights are in use. Null before
// setup, so the functions that walk it test it first.
opengl_light *opengl_lights = nullptr;
int Num_active_gl_lights = 0;
int GL_max_lights = 0;
// One byte per light unit of the driver: 1 while enabled.
static ubyte *GL_light_enabled = nullptr;
int GL_lighting_flag = 1;
// Ambient colour with the ambient factor already applied. It feeds both the front material and the
// light model, but a new value reaches OpenGL only when one of those is next set.
float GL_light_ambient[4] = {0.47f, 0.47f, 0.47f, 1.0f};
float GL_shininess = 80.0f;
int GL_center_alpha = 0;

// Units the enabled bytes were allocated for.
static int GL_light_units_allocated = 0;
// OpenGL lighting as last switched by slot 84 (the centre light restores it).
static int GL_lighting_enabled = 0;
// The light model's ambient colour as last set by slot 84.
static float GL_light_model_ambient[4] = {0.47f, 0.47f, 0.47f, 1.0f};
// The light view: the eye of the 3-D module when the last batch was loaded.
static opengl_look_at GL_light_view;

static const float OGL_MATERIAL_DIFFUSE[4] = {0.8f, 0.8f, 0.8f, 1.0f};
static const float OGL_MATERIAL_EMISSION[4] = {0.09f, 0.09f, 0.09f, 1.0f};
static const float OGL_MATERIAL_SPECULAR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
static const float OGL_MATERIAL_BLACK[4] = {0.0f, 0.0f, 0.0f, 1.0f};

static const float OGL_INITIAL_AMBIENT = 0.47f;
static const float OGL_AMBIENT_MIN = 0.02f;
static const float OGL_AMBIENT_MAX = 1.0f;

// ---------------------------------------------------------------------------
// Pure parts: ambient, conversion, order, batches

void opengl_light_ambient_for(float r, float g, float b, int ambient_factor, float *out)
{
    // A factor of 128 returns the colour exactly as given, without even the clamp. The formula
    // below would not be neutral there: (256 - 255) / 255 would still add about 0.004.
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 1.0f;
    if (ambient_factor == 128) {
        return;
    }
    // Factor 0 gives a shift of -1 and factor 255 a shift of +1, so the ends of the range always
    // reach the clamp limits for inputs in 0..1. In between, factor 192 gives 129 / 255 = 0.506
    // and lifts 0.47 to 0.976.
    const float shift = (2.0f * (float)ambient_factor - 255.0f) / 255.0f;
    for (int i = 0; i < 3; i++) {
        out[i] = std::min(OGL_AMBIENT_MAX, std::max(OGL_AMBIENT_MIN, out[i] + shift));
    }
}

// Overwrites the whole record first, so nothing from an earlier light survives and occupied ends
// up 0. Neither pointer is checked. A kind the switch does not know keeps a zero position and an
// unscaled specular colour.
void opengl_convert_light(const light *l, opengl_light *out)
{
    *out = opengl_light();
    out->ambient[3] = 1.0f;
    out->diffuse[0] = l->red * l->brightness;
    out->diffuse[1] = l->green * l->brightness;
    out->diffuse[2] = l->blue * l->brightness;
    out->diffuse[3] = 1.0f;
    out->specular[0] = l->spec_red * l->brightness;
    out->specular[1] = l->spec_green * l->brightness;
    out->specular[2] = l->spec_blue * l->brightness;
    out->specular[3] = 1.0f;
    out->type = l->kind;

    out->spot_direction[0] = 0.0f;
    out->spot_direction[1] = 0.0f;
    out->spot_direction[2] = -1.0f;
    // Setup holds GL_shininess to 0..128, so this stays within 0..64, inside the 0..128 OpenGL
    // accepts. It has no effect while the cutoff is 180, which means light in every direction.
    out->spot_exponent = GL_shininess * 0.5f;
    out->spot_cutoff = 180.0f;
    // OpenGL divides a positional light by constant + linear x distance + quadratic x distance
    // squared. These values mean no falloff; the point and tube case replaces the first two.
    out->constant_attenuation = 1.0f;
    out->linear_attenuation = 0.0f;
    out->quadratic_attenuation = 0.0f;

    float spec_factor = 1.0f;
    switch (l->kind) {
    case LIGHT_DIRECTIONAL:
        // The lighting module keeps the direction the light travels; OpenGL
        // wants the direction toward the light.
        out->position[0] = -l->pos_world.x;
        out->position[1] = -l->pos_world.y;
        out->position[2] = -l->pos_world.z;
        // With w = 0 OpenGL treats the position as a direction and applies no attenuation.
        out->position[3] = 0.0f;
        spec_factor = Cmdline_spec_static;
        break;
    case LIGHT_POINT:
    case LIGHT_TUBE: {
        // The larger radius sets the falloff, with no constant term: a tube of radius 50 gets 1 /
        // 50 = 0.02, so its divisor is 1 at distance 50. A radius of 0 or less must not be divided
        // by; the huge attenuation used instead also sorts such a light to the end of its type.
        const float radius = std::max(l->inner_radius, l->outer_radius);
        out->constant_attenuation = 0.0f;
        out->linear_attenuation = (radius > 0.0f) ? 1.0f / radius : FLT_MAX;
        out->position[0] = l->pos_world.x;
        out->position[1] = l->pos_world.y;
        out->position[2] = l->pos_world.z;
        out->position[3] = 1.0f;
        if (l->kind == LIGHT_POINT) {
            spec_factor = Cmdline_spec_point;
            const float ambient = out->diffuse[0] * 0.5f;
            out->ambient[0] = out->ambient[1] = out->ambient[2] = ambient;
            // Point lights fade a quarter faster than tubes: radius 50 gives 0.025, so the divisor
            // reaches 1 at distance 40 instead of 50.
            out->linear_attenuation *= 1.25f;
        } else {
            spec_factor = Cmdline_spec_tube;
            out->spot_direction[0] = l->pos2_world.x;
            out->spot_direction[1] = l->pos2_world.y;
            out->spot_direction[2] = l->pos2_world.z;
            // Restricts the tube to the half-space its spot direction points into, and lets the
            // spot exponent take effect.
            out->spot_cutoff = 90.0f;
        }
        break;
    }
    default:
        break;
    }
    for (int i = 0; i < 3; i++) {
        out->specular[i] *= spec_factor;
    }
}

// Rank of a type in the sort: directional, tube, point, anything else.
static int opengl_light_type_rank(int type)
{
    switch (type) {
    case OGL_LIGHT_DIRECTIONAL:
        return 0;
    case OGL_LIGHT_TUBE:
        return 1;
    case OGL_LIGHT_POINT:
        return 2;
    default:
        return 3;
    }
}

// Lights sorted first land in the earliest batches, and batches past the drawn limit are dropped,
// so this order also decides which lights are lost. Small linear attenuation means long reach,
// which puts far-reaching lights ahead of short ones and, at equal reach, bright ones ahead of dim
// ones.
int opengl_compare_lights(const opengl_light *a, const opengl_light *b)
{
    const int ra = opengl_light_type_rank(a->type), rb = opengl_light_type_rank(b->type);
    if (ra != rb) {
        return (ra < rb) ? -1 : 1;
    }
    if (a->linear_attenuation != b->linear_attenuation) {
        return (a->linear_attenuation < b->linear_attenuation) ? -1 : 1;
    }
    const float sa = a->diffuse[0] + a->diffuse[1] + a->diffuse[2];
    const float sb = b->diffuse[0] + b->diffuse[1] + b->diffuse[2];
    if (sa != sb) {
        return (sa > sb) ? -1 : 1;
    }
    return 0;
}

int opengl_light_for_unit(int batch, int unit)
{
    if (!opengl_lights || batch < 0 || unit < 0 || unit >= GL_max_lights) {
        return -1;
    }
    // The product is formed in 64 bits so that a large batch number cannot overflow. With 8 units,
    // batch 2 and unit 3 give record 19, which is used only if at least 20 lights are held. The
    // cast back to int is then harmless, since the index is below an int count.
    const long long index = (long long)batch * GL_max_lights + unit;
    if (index >= Num_active_gl_lights || !opengl_lights[index].occupied) {
        return -1;
    }
    return (int)index;
}

int opengl_extra_light_batches(int count, int max_lights, int detail_level)
{
    if (max_lights < 1 || count <= max_lights) {
        return 0;
    }
    // Subtracting 1 keeps an exact fit from asking for an empty batch: 16 lights on 8 units need
    // 15 / 8 = 1 extra, 17 need 2. At detail level 1 only one extra is allowed, so 20 lights lose
    // the last 4. Levels above 2 make the allowance negative, which the return turns into 0.
    const int needed = (count - 1) / max_lights;
    const int allowed = 2 - detail_level;
    const int extra = std::min(needed, allowed);
    return (extra > 0) ? extra : 0;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void opengl_light_setup(int max_lights)
{
    opengl_light_ambient_for(OGL_INITIAL_AMBIENT, OGL_INITIAL_AMBIENT, OGL_INITIAL_AMBIENT, Cmdline_ambient_factor,
                             GL_light_ambient);
    // OpenGL rejects a shininess outside 0..128, so the command-line value is clamped before
    // anything uses it.
    GL_shininess = std::min(128.0f, std::max(0.0f, Cmdline_ogl_spec));
    GL_max_lights = max_lights;

    // The byte array only ever grows: going from 8 units to 16 frees and reallocates it, while
    // going from 16 to 8 keeps the larger one. GL_light_units_allocated therefore may exceed
    // GL_max_lights, and the clear below covers the allocated size.
    if (GL_light_enabled && GL_light_units_allocated < max_lights) {
        GL_light_enabled = static_cast<ubyte *>(mem_free(GL_light_enabled));
    }
    if (!GL_light_enabled && max_lights > 0) {
        GL_light_enabled = static_cast<ubyte *>(mem_alloc((size_t)max_lights, 1));
        GL_light_units_allocated = GL_light_enabled ? max_lights : 0;
    }
    if (!opengl_lights) {
        opengl_lights = static_cast<opengl_light *>(mem_alloc(sizeof(opengl_light) * OGL_MAX_LIGHTS, 1));
    }
    if (!GL_light_enabled || !opengl_lights) {
        Error("Unable to allocate memory for lights!\n");
    }
    memset(GL_light_enabled, 0, (size_t)GL_light_units_allocated);
    memset(opengl_lights, 0, sizeof(opengl_light) * OGL_MAX_LIGHTS);
    Num_active_gl_lights = 0;
    GL_lighting_flag = 1;
    GL_center_alpha = 0;
    GL_light_view = opengl_look_at();
}

void opengl_light_init()
{
    // Starting from 0 means a query that writes nothing is caught by the Verify below.
    GLint units = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &units);
    GL_max_lights = units;
    Verify(GL_max_lights > 0);
    // Must run before the material call below, which needs the clamped GL_shininess.
    opengl_light_setup(units);

    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    // Back faces are lit with the reversed normal and the back material. The centre light depends
    // on this to treat both sides of a polygon alike.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glMaterialf(GL_FRONT, GL_SHININESS, GL_shininess);
    GL_lighting_enabled = 0;
}

void opengl_light_shutdown()
{
    if (opengl_lights) {
        opengl_lights = static_cast<opengl_light *>(mem_free(opengl_lights));
    }
    if (GL_light_enabled) {
        GL_light_enabled = static_cast<ubyte *>(mem_free(GL_light_enabled));
    }
    GL_light_units_allocated = 0;
    Num_active_gl_lights = 0;
}

// ---------------------------------------------------------------------------
// Units

static void opengl_switch_lights_off()
{
    if (!GL_light_enabled) {
        return;
    }
    for (int i = 0; i < GL_max_lights; i++) {
        if (GL_light_enabled[i]) {
            glDisable(GL_LIGHT0 + i);
            GL_light_enabled[i] = 0;
        }
    }
}

// OpenGL transforms the position and spot direction by the modelview matrix current at the call,
// so the caller must have the light view loaded.
static void opengl_set_light(int unit, const opengl_light *rec)
{
    const GLenum id = GL_LIGHT0 + unit;
    // The light factor is applied to a copy. Scaling the record itself would darken the light
    // again on every reload: 0.8 at factor 0.5 would go to 0.4, then 0.2.
    float diffuse[4] = {rec->diffuse[0], rec->diffuse[1], rec->diffuse[2], rec->diffuse[3]};
    if (rec->type == OGL_LIGHT_DIRECTIONAL) {
        const float factor = gr_light_factor_source ? gr_light_factor_source() : 1.0f;
        if (factor < 1.0f) {
            for (int i = 0; i < 3; i++) {
                diffuse[i] *= factor;
            }
        }
    }
    glLightfv(id, GL_POSITION, rec->position);
    glLightfv(id, GL_AMBIENT, rec->ambient);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, rec->specular);
    glLightfv(id, GL_SPOT_DIRECTION, rec->spot_direction);
    glLightf(id, GL_CONSTANT_ATTENUATION, rec->constant_attenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, rec->linear_attenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, rec->quadratic_attenuation);
    glLightf(id, GL_SPOT_EXPONENT, rec->spot_exponent);
    glLightf(id, GL_SPOT_CUTOFF, rec->spot_cutoff);
}

void opengl_sort_lights()
{
    // Sorting moves records to other units, so whatever the units hold no longer matches the
    // array. They stay off until a batch is loaded.
    opengl_switch_lights_off();
    if (!opengl_lights || Num_active_gl_lights < 2) {
        return;
    }
    // Stable, so lights that compare equal keep the order in which they were added.
    std::stable_sort(opengl_lights, opengl_lights + Num_active_gl_lights,
                     [](const opengl_light &a, const opengl_light &b) { return opengl_compare_lights(&a, &b) < 0; });
}

void opengl_load_light_batch(int batch)
{
    if (!GL_lighting_flag || !opengl_lights || !GL_light_enabled) {
        return;
    }
    // The view is loaded on a pushed matrix and popped at the end, so the caller's modelview
    // matrix survives. The matrix mode is left at GL_MODELVIEW.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    opengl_look_at_update(&GL_light_view, &r3d_eye_position, &r3d_eye_matrix);
    opengl_look_at_load(&GL_light_view);

    for (int i = 0; i < GL_max_lights; i++) {
        if (GL_light_enabled[i]) {
            glDisable(GL_LIGHT0 + i);
            GL_light_enabled[i] = 0;
        }
        // A result of -1 leaves the unit off, which clears leftovers of a fuller batch: with 10
        // lights on 8 units, batch 1 lights units 0 and 1 and turns off the other six.
        const int index = opengl_light_for_unit(batch, i);
        if (index >= 0) {
            opengl_set_light(i, &opengl_lights[index]);
            glEnable(GL_LIGHT0 + i);
            GL_light_enabled[i] = 1;
        }
    }
    glPopMatrix();
}

// ---------------------------------------------------------------------------
// Renderer slots

int gr_opengl_make_indexed_light(const light *, int index, int)
{
    return index;
}

void gr_opengl_make_light(const light *l)
{
    if (Cmdline_nohtl || !l || !opengl_lights || Num_active_gl_lights >= OGL_MAX_LIGHTS) {
        return;
    }
    opengl_light *rec = &opengl_lights[Num_active_gl_lights];
    opengl_convert_light(l, rec);
    // Set after the conversion, which clears the whole record. Without it opengl_light_for_unit
    // would skip the light.
    rec->occupied = 1;
    Num_active_gl_lights++;
}

void gr_opengl_reset_lighting()
{
    if (Cmdline_nohtl) {
        return;
    }
    if (opengl_lights) {
        memset(opengl_lights, 0, sizeof(opengl_light) * OGL_MAX_LIGHTS);
    }
    opengl_switch_lights_off();
    Num_active_gl_lights = 0;
}

void gr_opengl_set_ambient_light(int r, int g, int b)
{
    if (Cmdline_nohtl) {
        return;
    }
    opengl_light_ambient_for(r / 255.0f, g / 255.0f, b / 255.0f, Cmdline_ambient_factor, GL_light_ambient);
}

void gr_opengl_set_lighting(bool set, bool state)
{
    if (Cmdline_nohtl) {
        return;
    }
    // The flag has to change before the material call, which does nothing while it is 0. The two
    // arguments are independent: set steers the later material and batch calls, state only
    // OpenGL's own switch.
    GL_lighting_flag = set ? 1 : 0;
    opengl_set_material(1, 1, 1);

    // With the flag off and filter blending on, the polygon's alpha becomes a grey ambient level,
    // so an alpha of 0.3 gives an ambient of 0.3 in every channel.
    if (!set && gr_screen.current_alphablend_mode == GR_ALPHABLEND_FILTER) {
        const float a = gr_screen.current_alpha;
        GL_light_model_ambient[0] = GL_light_model_ambient[1] = GL_light_model_ambient[2] = a;
        GL_light_model_ambient[3] = a;
    } else {
        memcpy(GL_light_model_ambient, GL_light_ambient, sizeof(GL_light_model_ambient));
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, GL_light_model_ambient);

    opengl_switch_lights_off();
    if (state) {
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHTING);
    }
    GL_lighting_enabled = state ? 1 : 0;
}

void gr_opengl_center_alpha(int mode)
{
    if (Cmdline_nohtl) {
        return;
    }
    // Only the sign of mode counts: 5 is stored as 1.
    GL_center_alpha = (mode < 0) ? -1 : ((mode > 0) ? 1 : 0);
}

void opengl_set_material(int set_diffuse, int set_emission, int set_specular)
{
    if (!GL_lighting_flag) {
        return;
    }
    if (set_diffuse) {
        glMaterialfv(GL_FRONT, GL_DIFFUSE, OGL_MATERIAL_DIFFUSE);
        // OpenGL multiplies this by the light model's ambient, which slot 84 normally sets to the
        // same colour, so 0.47 contributes about 0.47 x 0.47 = 0.22.
        glMaterialfv(GL_FRONT, GL_AMBIENT, GL_light_ambient);
    } else {
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, OGL_MATERIAL_BLACK);
    }
    const int emission = set_emission && !Cmdline_no_emissive_light;
    glMaterialfv(GL_FRONT, GL_EMISSION, emission ? OGL_MATERIAL_EMISSION : OGL_MATERIAL_BLACK);
    glMaterialfv(GL_FRONT, GL_SPECULAR, set_specular ? OGL_MATERIAL_SPECULAR : OGL_MATERIAL_BLACK);
}

// ---------------------------------------------------------------------------
// The centre light

void opengl_start_center_alpha(int mode, float intensity, float alpha)
{
    // Every call must be paired with opengl_end_center_alpha, which undoes the changes to unit 0,
    // the light model and the materials. Any mode that is not negative takes the edge branch, so
    // the caller has to filter out 0.
    if (!GL_light_enabled || GL_max_lights < 1) {
        return;
    }
    intensity = std::min(1.0f, std::max(0.0f, intensity));
    alpha = std::min(1.0f, std::max(0.0f, alpha));
    opengl_switch_lights_off();

    // A light at the eye: its direction to a vertex is the view direction.
    glMatrixMode(GL_MODELVIEW);
    // The identity matrix puts the light at the eye itself; under the scene's view the same
    // coordinates would mean the world origin.
    glPushMatrix();
    glLoadIdentity();
    const float at_eye[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, at_eye);
    glPopMatrix();

    // Facing faces: the diffuse term alone. Edges: a full ambient term from
    // which a negative diffuse term takes away what faces the eye.
    const float sign = (mode < 0) ? 1.0f : -1.0f;
    // For intensity 0.6 and a face with |n . v| = 0.75, mode -1 gives 0.6 x 0.75 = 0.45. Mode 1
    // starts from an ambient of 0.6 and subtracts the same 0.45, leaving 0.15.
    const float diffuse[4] = {sign * intensity, sign * intensity, sign * intensity, 1.0f};
    const float model_ambient[4] = {(mode < 0) ? 0.0f : intensity, (mode < 0) ? 0.0f : intensity,
                                    (mode < 0) ? 0.0f : intensity, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float spot_direction[3] = {0.0f, 0.0f, -1.0f};
    // Unit 0 may still hold a scene light's values, so each parameter is set again, including
    // attenuation and spot cutoff.
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spot_direction);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, model_ambient);

    // Both sides: the effect is drawn with culling off too.
    const float white[4] = {1.0f, 1.0f, 1.0f, alpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);

    glEnable(GL_LIGHT0);
    GL_light_enabled[0] = 1;
    glEnable(GL_LIGHTING);
}

void opengl_end_center_alpha()
{
    if (!GL_light_enabled || GL_max_lights < 1) {
        return;
    }
    // Unit 0 is left off, and any scene light it held is gone until a batch is loaded again.
    glDisable(GL_LIGHT0);
    GL_light_enabled[0] = 0;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, GL_light_model_ambient);

    // OpenGL's own back-face material; the front one as slot 84 leaves it.
    const float back_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_BACK, GL_AMBIENT, back_ambient);
    glMaterialfv(GL_BACK, GL_DIFFUSE, OGL_MATERIAL_DIFFUSE);
    glMaterialfv(GL_BACK, GL_EMISSION, black);
    glMaterialfv(GL_BACK, GL_SPECULAR, black);
    opengl_set_material(1, 1, 1);

    // Lighting was forced on by the start call, so it is switched off only if slot 84 had left it
    // off.
    if (!GL_lighting_enabled) {
        glDisable(GL_LIGHTING);
    }
}
