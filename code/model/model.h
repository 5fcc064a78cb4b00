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

#define MAX_LOADED_MODELS 128
#define MAX_MODEL_BANK_SLOTS 25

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
    vec3d axis_point;        // model-space point on the rotation axis
    float current_rate;      // radians per second
    float desired_rate;
    float rate_accel;
    int axis_point_valid;
    int start_time;
};

// One submodel of a loaded model (only the fields read so far).
struct submodel_info {
    int movement_type;
    int movement_axis;
    vec3d offset;                  // origin relative to the parent's origin
    float radius;
    int blown_off;
    ::angles angles;               // current instance angles
    submodel_instance *instance;   // applied last; null after a reset
    int parent;                    // -1 none
    int first_child;
    int next_sibling;
};

struct loaded_model {
    int id;  // the model number
    vec3d box_min;
    vec3d box_max;
    float radius;
    float core_radius;  // radius of the solid core
    int submodel_count;
    submodel_info *submodels;
    int gun_bank_count;
    model_fire_bank *gun_banks;
    int shield_face_count;  // triangles of the shield mesh, 0 none
};

extern loaded_model Loaded_models[MAX_LOADED_MODELS];

// The record of model number n (slot n mod 128); null for a negative number.
loaded_model *model_get_polymodel(int n);
// The model's core radius (the swept radius of a ship in ship contacts).
float model_get_core_radius(int model_num);
// The children of the detail-0 root of the ship's model that rotate and
// turned less than 30 degrees since the last frame. list must have room for
// the model's submodel count.
void model_list_rotating_submodels(int *list, int *count, object *objp);

// A direction in the submodel's frame turned through the angles of its
// chain of parents and out of the model's orientation into world axes.
void model_submodel_dir_rotate(vec3d *out, const vec3d *dir, int model_num, int submodel_num,
                               const matrix *orient);

// ------------------------------------------------------------ collision

// Query flags.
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
    vec3d hit_normal;
    int hit_on_edge;      // 1 when a moving sphere touched an edge
    const void *hit_flat_polygon;
    const void *hit_textured_polygon;
};

// Where the segment (or ray, or moving sphere) first meets the model or its
// shield mesh. Returns hit_count (0 = no hit).
int model_collide(model_collision_query *mc);

#endif
