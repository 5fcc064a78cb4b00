/*
 * Render state shared by the model renderer (modelrender.cpp) and the
 * software interpreter of submodel data (modelinterp.cpp).
 *
 * The state is module-wide and not re-entrant: one model is drawn at a time,
 * on the main thread. The setters of model.h fill the persistent part; every
 * model_render / model_render_submodel call overwrites the per-call part.
 * The running sum of submodel offsets is zero outside a draw.
 */
#ifndef MODEL_MODELRENDER_H
#define MODEL_MODELRENDER_H

#include "graphics/2d.h"
#include "model/model.h"

// Polygon (texture-map) flags the model code adds to those of render/3d.h.
#define MODEL_TMAP_FLAG_TILED 0x40       // textured and tiled
#define MODEL_TMAP_FLAG_FOG 0x800        // nebula fog per pixel
#define MODEL_TMAP_FLAG_SOFT_MODEL 0x200 // a filled model polygon of the software path (passed through)

// Polygon flags of the whole call before the render flags are applied.
#define MODEL_TMAP_BASE (TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD)

// Cloak modes.
#define MODEL_CLOAK_NONE (-1)
#define MODEL_CLOAK_PARTIAL 0
#define MODEL_CLOAK_FULL 1

struct model_render_state {
    // Set by the setters; persists from call to call.
    vec3d scale;            // model_set_scale_and_fade
    int override_bitmap;    // -1 none
    float override_alpha;   // -1.0: 0.8 for "-trans" textures
    float alpha;            // model_set_alpha
    int forced_bitmap;      // -1 none
    int insignia_bitmap;    // -1 none
    int locked_detail;
    color outline_color;    // zeroed until set
    int cloak_mode;         // MODEL_CLOAK_
    int sort_reversed;      // sort chunks drawn front to back (full cloak)

    // Per call.
    int objnum;                 // -1 none
    int detail_level;
    float light_factor;         // 1.0 full light
    float detail_box_scale;
    vec3d detail_box_min, detail_box_max;  // the last box scaled
    const int *replacement;     // bitmap per texture number, or null
    int thruster_pass;          // thruster submodels being drawn
    matrix orient;              // the model's orientation and position
    vec3d pos;
    vec3d eye_local;            // the eye in the model's frame
    vec3d offset_sum;           // the current submodel's frame inside the model
    uint flags;                 // render flags of the call
    int tmap_flags;             // polygon flags of the call
    float root_radius;          // detail root's radius while it is drawn (software outline shell)
    fix anim_base;              // game time animated textures count from
};

extern model_render_state Model_render;

// The bitmap handle of an animated texture map at the current game time
// counted from the call's animation base (the map's current handle when it
// is not animated or has no usable length).
int model_render_map_frame(const model_texture_map *map);

// 1 when a submodel with a detail box is to be drawn: the eye in the model
// frame, less the offset sum, inside the box scaled by the detail-box scale
// gives 1, outside -1, and the submodel's value must match. Always 1 for a
// submodel without a detail box or under MRF_IGNORE_DETAIL_BOXES.
int model_render_detail_box_passes(const submodel_info *sm);

// The software interpreter. model_interp_sub walks one chunk list starting at
// offset within the submodel's data block and draws it; returns 1 at its
// end chunk, 0 at an unknown chunk. model_interp_subcall draws a submodel and
// its non-thruster subtree.
int model_interp_sub(int offset, loaded_model *pm, int submodel_num, bool cull);
void model_interp_subcall(loaded_model *pm, int submodel_num, int detail_level);

// Free-standing helpers of the interpreter that tests reach directly: the
// stretch of a vertex in the thruster pass (z scaled by length below the
// threshold: 0.5 under MRF_CENTRE_Z, else -1.5).
void model_interp_thruster_stretch(vec3d *out, const vec3d *in, float length, uint flags);

#endif
