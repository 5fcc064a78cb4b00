/*
 * Dynamic lights: the per-frame set of directional (suns), point and tube
 * lights that shade models, their selection per object, their transform into
 * the current instance and the software diffuse and specular colours.
 *
 * Invariants callers rely on:
 * - At most LIGHT_MAX_LIGHTS lights per frame; light_reset empties the set.
 *   Adds beyond the limit, or while lighting is switched off, do nothing.
 * - Directional lights are never selected: they always apply.
 * - Selection levels nest at most LIGHT_MAX_LEVELS deep; a deeper selection
 *   is refused with a developer warning (the current selection stays) and
 *   its matching light_select_pop is absorbed.
 * - Colours are floats 0..1 until they become 8-bit channels at the end.
 */
#ifndef LIGHTING_LIGHTING_H
#define LIGHTING_LIGHTING_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#define LIGHT_DIRECTIONAL 0
#define LIGHT_POINT 1
#define LIGHT_TUBE 2

#define LIGHT_MAX_LIGHTS 256
#define LIGHT_MAX_LEVELS 16

// light_mode values.
#define LIGHT_MODE_NORMAL 0  // directional lights add light
#define LIGHT_MODE_DARKEN 1  // directional lights subtract light

struct light {
    int kind;           // LIGHT_DIRECTIONAL, LIGHT_POINT or LIGHT_TUBE
    vec3d pos_world;    // direction (directional), position (point), first end (tube)
    vec3d pos2_world;   // second end (tube)
    vec3d pos_local;    // the same in the current instance (light_rotate_all)
    vec3d pos2_local;
    float brightness;
    float inner_radius, inner_radius_sq;  // full strength within
    float outer_radius, outer_radius_sq;  // no effect at or beyond
    float red, green, blue;               // diffuse, 0..1
    float spec_red, spec_green, spec_blue;  // specular, 0..1
    int tag_objnum;   // object given to light_add_point, -1 none; not read
    int only_objnum;  // the only object a point or tube light affects, -1 all
    int slot;         // index in the frame's table of lights
};

// Empties the set; unless lighting is off, selection level 1 with no lights.
void light_reset();
// A sun: direction points from the scene toward the light. Without
// use_specular the specular colour is the diffuse one.
void light_add_directional(const vec3d *dir, float brightness, float r, float g, float b, float spec_r,
                           float spec_g, float spec_b, bool use_specular);
// A point light with its fall-off between the two radii; tag_objnum is kept.
void light_add_point(const vec3d *pos, float inner_radius, float outer_radius, float brightness, float r, float g,
                     float b, int tag_objnum, float spec_r, float spec_g, float spec_b, bool use_specular);
// A point light that affects only object objnum.
void light_add_point_for_object(const vec3d *pos, float inner_radius, float outer_radius, float brightness, float r,
                                float g, float b, int objnum, float spec_r, float spec_g, float spec_b,
                                bool use_specular);
// A tube light from end1 to end2 that affects only object objnum.
void light_add_tube_segment(const vec3d *end1, const vec3d *end2, float inner_radius, float outer_radius,
                            float brightness, float r, float g, float b, int objnum, float spec_r, float spec_g,
                            float spec_b, bool use_specular);
// Selects the point lights that reach the sphere and the tube lights of the
// object (level 2). Returns the number selected; 0 with lighting off.
int light_select_for_object(int objnum, const vec3d *pos, float radius);
// Keeps from the current level the lights that reach the box; returns the
// number selected.
int light_select_in_box(const vec3d *box_min, const vec3d *box_max);
// Back to the previous selection level.
void light_select_pop();
// Transforms the directional lights and the current level into the current
// instance frame.
void light_rotate_all();
// Resets the renderer's lights, then adds the directional lights and the
// current level.
void light_send_to_renderer();
// While set, only ambient light and the selected point and tube lights apply.
void light_set_in_shadow(int in_shadow);
// The lit colour at position with normal (current instance coordinates),
// scaled by the static light level 0..1.
void light_apply_rgb(ubyte *r, ubyte *g, ubyte *b, const vec3d *pos, const vec3d *norm, float static_level);
// The specular colour at position with normal seen from eye (current
// instance coordinates); all 0 without "-spec".
void light_specular_rgb(ubyte *r, ubyte *g, ubyte *b, const vec3d *pos, const vec3d *norm, const vec3d *eye);
// Number of directional lights.
int light_get_global_count();
// Direction of directional light n as given to light_add_directional;
// returns 0 for a bad index, 1 otherwise (also with a null out).
int light_get_global_dir(vec3d *out, int n);

#endif
