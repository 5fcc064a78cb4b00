/*
 * Loaded models: the model files in memory, addressed by model number.
 *
 * Only the fields other modules touch so far are laid out; the rest of the
 * record arrives with the model code.
 */
#ifndef MODEL_MODEL_H
#define MODEL_MODEL_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct model_collision_query;
struct submodel_instance;
// A ship class's subsystem definition (laid out with the ship tables).
struct model_subsystem_info;

#define MAX_LOADED_MODELS 128
#define MAX_MODEL_BANK_SLOTS 25
#define MAX_MODEL_DETAIL_LEVELS 8

// One gun or missile bank.
struct model_fire_bank {
    int slot_count;
    vec3d points[MAX_MODEL_BANK_SLOTS];
    vec3d normals[MAX_MODEL_BANK_SLOTS];
};

// Per-owner state of one moving submodel (a ship subsystem, a debris piece),
// copied into the shared model before it is drawn or tested.
struct submodel_instance {
    int blown_off;
    ::angles angles;           // current pitch, bank, heading
    ::angles previous_angles;  // angles before the last update
    vec3d axis_point;          // model-space point on the rotation axis
    float current_rate;        // radians per second
    float desired_rate;
    float rate_accel;
    int axis_point_valid;
    int start_time;
};

// One submodel of a loaded model (the fields used so far).
struct submodel_info {
    char name[32];
    int movement_type;
    int movement_axis;
    vec3d offset;                 // origin relative to the parent's origin
    float radius;
    int blown_off;                // hidden (destroyed) in the current instance
    ::angles angles;              // current instance angles
    submodel_instance *instance;  // applied last; null after a reset
    int parent;  // tree links: -1 none
    int child_count;
    int first_child;
    int next_sibling;
};

struct loaded_model {
    int id;  // the model number
    int version;
    char filename[64];
    int flags;
    int detail_level_count;  // at most MAX_MODEL_DETAIL_LEVELS
    int detail_level_roots[MAX_MODEL_DETAIL_LEVELS];  // root submodel per level, finest first
    int submodel_count;
    vec3d box_min;
    vec3d box_max;
    submodel_info *submodels;  // submodel_count entries
    float core_radius;         // radius of the solid core
    int gun_bank_count;
    model_fire_bank *gun_banks;
    int shield_face_count;     // triangles of the shield mesh, 0 none
};

extern loaded_model Loaded_models[MAX_LOADED_MODELS];

// The record of model number n (slot n mod 128); null for a negative number.
loaded_model *model_get_polymodel(int n);

// Once at start-up: empties the model table; unloading all runs at exit.
void model_init();

// Releases every loaded model (also run at exit).
void model_unload_all();

// Loads a model file (or counts one more use of a loaded one): the model
// number, -1 when it cannot be loaded. must_exist makes a missing file fatal;
// duplicate forces a new copy.
int model_load(const char *filename, int n_subsystems = 0, model_subsystem_info *subsystems = nullptr, int must_exist = 0, int duplicate = 0);

// The number of polygons of a submodel of a loaded model.
int model_count_polys(int model_num, int submodel);

// At level start: every loaded model's use count to 0.
void model_level_init();

// Releases every model not used in this level (after the page-in).
void model_unload_unused();

// Takes one use away (force: releases at once); the model goes when no
// use remains.
void model_unload(int model_num, int force = 0);

// The model's overall radius; 0 when it is not loaded.
float model_get_radius(int model_num);

// Render flags of model_render (the bits the callers so far use).
#define MRF_LOCK_DETAIL 0x40
#define MRF_NO_POLYS 0x80
#define MRF_UNLIT 0x100
#define MRF_OUTLINE_NO_COLOR 0x4000
#define MRF_NO_CULL 0x100000

// The radius of the model's solid core; 0 when it is not loaded.
float model_get_core_radius(int model_num);

// Draws the model at pos with orientation orient under the render flags;
// objnum is the object drawn (-1 none).
void model_render(int model_num, const matrix *orient, const vec3d *pos, uint flags, int objnum = -1, int reserved = -1, const int *replacement_textures = nullptr);

// Query flags of model_collide.
#define MC_TEST_MODEL 0x1        // the submodel geometry
#define MC_TEST_SHIELD 0x2       // the shield mesh instead (never both)
#define MC_SPHERE_ONLY 0x4       // stop at the bounding sphere
#define MC_BOX_ONLY 0x8          // stop at each submodel's box
#define MC_INFINITE_RAY 0x10     // a ray without end
#define MC_SWEPT_SPHERE 0x20     // a sphere of sphere_radius moves along the segment
#define MC_ONE_SUBMODEL 0x40     // only submodel_num, in the frame the caller gives
#define MC_SUBMODEL_TREE 0x80    // submodel_num and its children
#define MC_INVISIBLE_FACES 0x100 // also faces without a texture bitmap

// One model collision query: the caller fills everything up to
// sphere_radius; the rest is the answer.
struct model_collision_query {
    int model_num;
    int submodel_num;
    const matrix *orientation;
    const vec3d *position;
    const vec3d *ray_start;
    const vec3d *ray_end;
    int flags;
    float sphere_radius;

    int hit_count;        // 0 = no hit
    float hit_distance;   // fraction of the segment at the nearest hit
    vec3d hit_local;      // in the frame of the hit submodel
    vec3d hit_world;
    int hit_submodel;     // -1 for a shield hit
    int hit_texture;
    float hit_u;
    float hit_v;
    int hit_shield_face;  // -1 none
    vec3d hit_normal;     // in the frame of the hit submodel
    int hit_on_edge;      // 1 when a moving sphere touched an edge
    const void *hit_flat_polygon;
    const void *hit_textured_polygon;
};

// Answers one collision query filled by the caller; the number of hits
// (0 none).
int model_collide(model_collision_query *query);

// The children of the detail-0 root of the ship's model that rotate and
// turned by less than 30 degrees since the last frame: into list (room for
// the model's submodel count), their number into count.
void model_list_rotating_submodels(int *list, int *count, const object *ship_obj);

// A world point in the frame of a submodel of a model placed at pos with
// orient.
void model_world_to_submodel_point(vec3d *out, const vec3d *world_point, int model_num, int submodel, const matrix *orient, const vec3d *pos);

// A point of a submodel's frame in world space.
void model_submodel_point_to_world(vec3d *out, const vec3d *point, int model_num, int submodel, const matrix *orient, const vec3d *pos);

// A direction of a submodel of a ship object's model in world space.
void model_submodel_dir_to_world(vec3d *out, const vec3d *dir, const object *obj, int submodel);

// A direction of a submodel's frame turned through the angles of its chain
// of parents and out of the model's orientation into world axes.
void model_submodel_dir_rotate(vec3d *out, const vec3d *dir, int model_num, int submodel_num,
                               const matrix *orient);

// Sets the rotation axis point of the instance's submodel.
void model_find_submodel_rotation_axis(submodel_instance *instance, int model_num, int submodel);

// Render state of the model being drawn, read by the renderer's polygon
// paths.

// The renderer's cloak-texture value (-1 none).
int model_render_get_cloak_texture();
// The cloak intensity (0 to 255) drawn with the cloak map bitmap.
int model_render_get_cloak_alpha();
// The light factor (1.0 = full light).
float model_render_get_light_factor();
// The detail level chosen for the model being drawn (0 finest).
int model_render_get_detail_level();
// The world point that a submodel's stored vertex points are relative to:
// the model's position plus the running sum of submodel offsets.
void model_render_get_submodel_origin(vec3d *origin);

#endif
