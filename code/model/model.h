/*
 * Models: ".tof" model files read into a table of 128 loaded models, the
 * submodel tree, the special points and lists of each model, the subsystem
 * definitions of ship classes bound to submodels, and the per-object
 * submodel instances with the transforms that place a submodel in the world.
 *
 * Invariants callers rely on:
 * - A model number is slot + 128 x k (-1 none); model_get_polymodel gives the
 *   record of slot number mod 128 for any non-negative number.
 * - A model is shared: loading a name already in memory returns the same
 *   number and counts one more use; model_unload gives one use back.
 * - Every index stored in a loaded model (parents, detail roots, debris,
 *   turret and barrel submodels, eye and glow parents, dock paths, path
 *   turrets, shield and insignia vertices) was checked against its list when
 *   the file was read; a file that breaks one is refused as a whole.
 * - Every parent chain of a submodel ends at a root (parent -1); chain walks
 *   stop before the root, whose offset and angles are never applied.
 * - The submodel angles live in the shared model: an owner resets the
 *   instance and applies its own submodel_instance records before it draws
 *   or tests its object.
 * - Main thread only.
 */
#ifndef MODEL_MODEL_H
#define MODEL_MODEL_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct cfile;
struct object;
struct engine_wash_info;
struct model_collision_query;
struct color;

// ---------------------------------------------------------------------------
// Limits
// ---------------------------------------------------------------------------

#define MAX_LOADED_MODELS 128
#define MAX_MODEL_DETAIL_LEVELS 8
#define MAX_MODEL_DEBRIS 32
#define MAX_MODEL_TEXTURES 64
#define MAX_MODEL_EYES 10
#define MAX_MODEL_INSIGNIAS 6
#define MAX_INSIGNIA_FACES 10
#define MAX_INSIGNIA_VERTICES 20
#define MAX_MODEL_BANK_SLOTS 25
#define MAX_TURRET_FIRING_POINTS 10
#define MAX_LIVE_DEBRIS 7
#define MAX_SUBMODEL_DETAILS 8
#define MAX_SUBMODEL_ARCS 8
#define MAX_SPLIT_PLANES 3
#define MAX_DOCK_SLOTS 2
#define MAX_MODEL_BAYS 10

// Text capacities, terminator included.
#define MODEL_NAME_LEN 32
#define MODEL_FILENAME_LEN 64
#define MODEL_PROPERTIES_LEN 256
#define MODEL_TEXTURE_FILE_LEN 128  // as stored in "TXTR"
#define MODEL_TEXTURE_NAME_LEN 32   // as used to load the bitmaps
#define MODEL_PATH_NAME_LEN 32

// File frame.
#define MODEL_FILE_ID 0x4F505354  // "TSPO" read as a little-endian int
#define MODEL_VERSION_MIN 1900
#define MODEL_VERSION_MAX 3099

// Header flags (loaded_model.flags).
#define MODEL_FLAG_TILED 0x1       // read by model rendering
#define MODEL_FLAG_AUTOCENTRE 0x2  // an "ACEN" chunk was read

// Movement types (submodel_info.movement_type).
#define MODEL_MOVE_NONE -1
#define MODEL_MOVE_ROTATE 1
#define MODEL_MOVE_TURRET 2
#define MODEL_MOVE_TRIGGERED 3

// Movement axes (submodel_info.movement_axis).
#define MODEL_AXIS_NONE -1
#define MODEL_AXIS_X 0  // pitch
#define MODEL_AXIS_Z 1  // bank
#define MODEL_AXIS_Y 2  // heading

// Subsystem definition flags (model_subsystem_info.flags). The model sets
// the first six; the ship table sets the rest.
#define MSS_ROTATES 0x1
#define MSS_STEPPED 0x2
#define MSS_CREWSPOT 0x8
#define MSS_TURRET_AXES_SET 0x10
#define MSS_AWACS 0x20
#define MSS_ROTATES_WITH_BANK 0x40
#define MSS_TRIGGERED 0x80
#define MSS_UNTARGETABLE 0x100
#define MSS_CARRY_NO_DAMAGE 0x200
#define MSS_USE_MULTIPLE_GUNS 0x400
#define MSS_FIRE_DOWN_NORMALS 0x800

// Subsystem types (model_subsystem_info.type).
#define SUBSYSTEM_NONE 0
#define SUBSYSTEM_ENGINE 1
#define SUBSYSTEM_TURRET 2
#define SUBSYSTEM_RADAR 3
#define SUBSYSTEM_NAVIGATION 4
#define SUBSYSTEM_COMMUNICATION 5
#define SUBSYSTEM_WEAPONS 6
#define SUBSYSTEM_SENSORS 7
#define SUBSYSTEM_SOLAR 8
#define SUBSYSTEM_GAS_COLLECT 9
#define SUBSYSTEM_ACTIVATION 10
#define SUBSYSTEM_UNKNOWN 11
#define SUBSYSTEM_MAX 12

// Dock types (model_dock_point.type_flags).
#define DOCK_TYPE_CARGO 0x1
#define DOCK_TYPE_REARM 0x2
#define DOCK_TYPE_GENERIC 0x4

// Triggered animation types (triggered_rotation.type).
#define ANIM_TRIGGER_NONE -1
#define ANIM_TRIGGER_INITIAL 0
#define ANIM_TRIGGER_DOCKING 1
#define ANIM_TRIGGER_DOCKED 2
#define ANIM_TRIGGER_PRIMARY_BANK 3
#define ANIM_TRIGGER_SECONDARY_BANK 4
#define ANIM_TRIGGER_DOOR 5
#define ANIM_TRIGGER_AFTERBURNER 6
#define ANIM_TRIGGER_TURRET_FIRING 7
#define ANIM_TRIGGER_SCRIPTED 8
#define MAX_ANIM_TRIGGER_TYPES 9
#define MAX_ANIM_QUEUE 15

// ---------------------------------------------------------------------------
// Records of a model file
// ---------------------------------------------------------------------------

struct model_light {
    vec3d position;
    int type;
    uint value;  // working value of the renderer; 0 after a reset
};

struct model_eye {
    int parent;      // submodel number
    vec3d position;  // in that submodel's frame
    vec3d normal;
};

struct model_fire_bank {
    int slot_count;
    vec3d points[MAX_MODEL_BANK_SLOTS];
    vec3d normals[MAX_MODEL_BANK_SLOTS];
};

struct model_dock_point {
    int slot_count;  // 2 in valid models
    int type_flags;  // DOCK_TYPE_ bits
    int path_count;
    int *paths;  // indices into loaded_model.paths
    char name[MODEL_NAME_LEN];
    vec3d points[MAX_DOCK_SLOTS];
    vec3d normals[MAX_DOCK_SLOTS];
};

struct model_glow_point {
    vec3d position;
    vec3d normal;
    float radius;
};

struct model_thruster_bank {
    int point_count;
    model_glow_point *points;
    engine_wash_info *engine_wash;  // of the bank's engine subsystem; null none
    int subsystem_index;            // that subsystem's position in the class list; -1 none
};

struct model_shield_face {
    int mark;  // working mark of the shield hit effect; not in the file
    int vertices[3];
    int neighbours[3];  // face indices, -1 none
    vec3d normal;
};

struct model_insignia {
    int detail_level;
    int face_count;
    int vertex_count;
    int faces[MAX_INSIGNIA_FACES][3];  // vertex indices
    float u[MAX_INSIGNIA_FACES][3];
    float v[MAX_INSIGNIA_FACES][3];
    vec3d vertices[MAX_INSIGNIA_VERTICES];
    vec3d offset;
    vec3d normals[MAX_INSIGNIA_FACES];  // unnormalised, per face
};

struct model_path_point {
    vec3d position;
    int turret_count;
    int *turrets;  // submodel numbers
    float radius;
};

struct model_path_info {
    char name[MODEL_PATH_NAME_LEN];
    char parent_name[MODEL_PATH_NAME_LEN];
    int parent_submodel;  // -1 none
    int point_count;
    model_path_point *points;
    int last_point;  // point_count - 1
};

struct model_glow_bank {
    int type;
    int last_toggle;  // milliseconds
    int on_time;
    int off_time;
    int phase_offset;
    int lit;
    int parent_submodel;
    int detail_level;
    int point_count;
    model_glow_point *points;
    int bitmap;         // -1 none
    int nebula_bitmap;  // -1 none
};

struct model_cross_section {
    float depth;
    float radius;
};

struct model_texture_map {
    int loaded_handle;   // bitmap handle as loaded, -1 none
    int current_handle;  // handle in use (a replacement may differ)
    ubyte animated;
    int frame_count;
    float total_time;  // seconds
};

struct model_texture_slot {
    model_texture_map base;
    model_texture_map glow;
    model_texture_map shine;
    ubyte ambient;
    ubyte transparent;
};

// paths[n - 1] is the path of bay number n (1 to 10), -1 when none.
struct model_bay_list {
    int count;
    int paths[MAX_MODEL_BAYS];
};

// One eighth of the model's box with the hull polygons and shield faces in
// it (built and walked by the octant code).
struct model_octant {
    vec3d box_min, box_max;
    int polygon_count;
    const ubyte **polygons;  // each: a polygon's centre inside the detail-0 root's data block
    int shield_face_count;
    model_shield_face **shield_faces;
};

// One texture's triangle index list of a submodel's vertex buffer.
struct buffer_data {
    int texture;
    uint triangle_count;
    ushort *index_list;  // 3 x triangle_count entries
};

struct submodel_instance;

struct submodel_info {
    char name[MODEL_NAME_LEN];
    int movement_type;  // MODEL_MOVE_
    int movement_axis;  // MODEL_AXIS_
    vec3d offset;       // origin relative to the parent's origin
    int data_size;
    ubyte *data;  // submodel data block as read; null when data_size is 0
    vec3d geometric_centre;
    float radius;
    vec3d box_min, box_max;
    vec3d box_corners[8];
    int blown_off;
    int destroyed_version;  // submodel named name + "-destroyed", -1 none
    int intact_version;     // on a destroyed version: what it replaces, -1 none
    ::angles angles;
    int is_live_debris;
    int live_debris_count;
    int live_debris[MAX_LIVE_DEBRIS];
    submodel_instance *instance;  // applied last; null after a reset
    int is_thruster;
    int blown_off_at_start;
    int parent;  // -1 for a root
    int child_count;
    int first_child;   // -1 none
    int next_sibling;  // -1 none
    int detail_count;
    int details[MAX_SUBMODEL_DETAILS];
    int arc_count;
    vec3d arcs[MAX_SUBMODEL_ARCS][2];
    ubyte arc_types[MAX_SUBMODEL_ARCS];
    int vertex_buffer;  // renderer handle, -1 none
    int buffer_count;
    buffer_data *buffers;  // buffer_count entries, ascending texture
    vec3d detail_box_min, detail_box_max;
    int detail_box;
    ubyte gun_rotation;
};

struct loaded_model {
    int id;  // the model number
    int version;
    char filename[MODEL_FILENAME_LEN];
    int flags;  // MODEL_FLAG_ bits
    int detail_level_count;
    int detail_level_roots[MAX_MODEL_DETAIL_LEVELS];
    float detail_distances[MAX_MODEL_DETAIL_LEVELS];
    int debris_count;
    int debris_submodels[MAX_MODEL_DEBRIS];
    int submodel_count;
    vec3d box_min, box_max;
    vec3d box_corners[8];
    int light_point_count;
    model_light *light_points;
    int eye_count;
    model_eye eyes[MAX_MODEL_EYES];
    vec3d autocentre;
    float radius;
    float core_radius;
    int texture_count;
    model_texture_slot textures[MAX_MODEL_TEXTURES];
    submodel_info *submodels;
    int gun_bank_count;
    int missile_bank_count;
    int dock_count;
    int thruster_bank_count;
    model_fire_bank *gun_banks;
    model_fire_bank *missile_banks;
    model_dock_point *docks;
    model_thruster_bank *thruster_banks;
    model_bay_list *bay_list;  // null when none was built
    int shield_vertex_count;
    int shield_face_count;
    vec3d *shield_vertices;
    model_shield_face *shield_faces;
    int path_count;
    model_path_info *paths;
    float mass;
    vec3d mass_centre;
    matrix inertia;
    model_octant octants[8];
    int cross_section_count;
    model_cross_section *cross_sections;
    int split_plane_count;
    float split_planes[MAX_SPLIT_PLANES];
    model_insignia insignias[MAX_MODEL_INSIGNIAS];
    int insignia_count;
    int use_count;
    int glow_bank_count;
    model_glow_bank *glow_banks;
    float gun_rotation_angle;
};

// ---------------------------------------------------------------------------
// Subsystem definitions of a ship class
// ---------------------------------------------------------------------------

struct model_stepped_rotation {
    int steps;
    float pause_time;       // seconds
    float transit_time;     // seconds
    float accel_fraction;   // of the transit spent accelerating
    float max_acceleration;  // radians per second squared
    float max_velocity;      // radians per second
};

// One triggered rotation of a subsystem definition ("$animation:" blocks).
struct triggered_rotation {
    vec3d angle;         // about the submodel's x, y and z axes, radians
    vec3d velocity;      // cruise speed per axis
    vec3d acceleration;  // per axis
    int delay;           // milliseconds from a forward trigger to the start
    int start_stamp;     // timestamp of a queued request, 0 none
    int time;            // milliseconds of "+time:"
    int end_stamp;
    int reverse_delay;  // milliseconds; -1 in the table means "compute"
    int absolute;
    int type;     // ANIM_TRIGGER_, -1 for an unknown name
    int subtype;  // -1 any
    int instance;
    int duration;
    int start_sound, loop_sound, end_sound;  // game sounds, -1 none
    float sound_radius;
};

// Run-time state of the triggered rotations of one ship subsystem.
struct model_anim_state {
    triggered_rotation queue[MAX_ANIM_QUEUE];
    int queue_count;
    triggered_rotation scratch_queue[MAX_ANIM_QUEUE];
    vec3d current_angle;
    vec3d velocity;
    vec3d acceleration;
    vec3d target_velocity;
    vec3d slow_down_angle;
    vec3d end_angle;
    vec3d direction;
    int current_instance;
    int active;
    int end_stamp;
    int start_sound, loop_sound, end_sound;
    float sound_radius;
    int sound_handle;
};

#define MAX_SUBSYS_PRIMARY_BANKS 3
#define MAX_SUBSYS_SECONDARY_BANKS 4

struct model_subsystem_info {
    int flags;  // MSS_ bits
    char name[MODEL_NAME_LEN];
    char subobj_name[MODEL_NAME_LEN];  // the table's name; the bound name after binding
    int subobj_num;  // bound submodel; -1 for a special point or unbound
    int model_num;   // -1 until a model binds it
    int type;        // SUBSYSTEM_
    vec3d position;
    float radius;
    char crewspot[MODEL_NAME_LEN];
    vec3d turret_normal;
    matrix turret_matrix;
    float turret_fov;  // cosine of half the field of view
    int turret_firing_point_count;
    vec3d turret_firing_points[MAX_TURRET_FIRING_POINTS];
    int turret_barrel_submodel;  // -1 none
    float turret_turn_rate;      // radians per second
    engine_wash_info *engine_wash;
    float turn_rate;  // radians per second ("$rotate")
    int rotation_bank;
    model_stepped_rotation *stepped_rotation;  // owned; null unless "$stepped"
    int path_index;                             // first model path; -2 none
    // Set by the ship table.
    float max_subsys_strength;
    int armor_type;
    int alive_sound, dead_sound, rotation_sound;
    float awacs_intensity, awacs_radius;
    int primary_banks[MAX_SUBSYS_PRIMARY_BANKS];
    int primary_bank_capacity[MAX_SUBSYS_PRIMARY_BANKS];
    int secondary_banks[MAX_SUBSYS_SECONDARY_BANKS];
    int secondary_bank_capacity[MAX_SUBSYS_SECONDARY_BANKS];
    int triggered_rotation_count;
    triggered_rotation *triggered_rotations;  // owned
};

// ---------------------------------------------------------------------------
// Submodel instances
// ---------------------------------------------------------------------------

// The per-object state of one moving submodel, kept by its owner.
struct submodel_instance {
    int blown_off;
    ::angles angles;
    ::angles previous_angles;
    vec3d axis_point;  // model-space point on the rotation axis
    float current_rate;
    float desired_rate;
    float rate_accel;
    int axis_point_valid;
    int start_time;  // timestamp at initialisation
};

// ---------------------------------------------------------------------------
// The model table
// ---------------------------------------------------------------------------

// Once at start-up: empties the table and registers model_unload_all to run
// at exit. Later calls do nothing.
void model_init();

// Loads a model file (or finds it loaded) and returns its number, -1 when the
// file is missing (must_exist 0) or refused. subsystems: the ship class's
// definitions to bind (n_subsystems 0 and null for other models). must_exist
// makes a missing file fatal; duplicate forces a copy of its own.
int model_load(const char *filename, int n_subsystems = 0, model_subsystem_info *subsystems = nullptr,
               int must_exist = 0, int duplicate = 0);

// The record in slot n mod 128; null for a negative number. The slot may be
// empty (a zeroed record) or hold another model for a stale number.
loaded_model *model_get_polymodel(int model_num);

// Radii of a model (0 for a negative number) and of one of its submodels
// (0 for a bad submodel number).
float model_get_radius(int model_num);
float model_get_core_radius(int model_num);
float model_get_submodel_radius(int model_num, int submodel_num);

// Gives one use back; the model is released when no use remains or force is
// set. A number that is not the slot's current model does nothing.
void model_unload(int model_num, int force = 0);
// Releases every loaded model without uses (after a level's page-in).
void model_unload_unused();
// Releases every model; also run at exit.
void model_unload_all();
// At level start: every loaded model's use count becomes 0.
void model_level_init();
// 1 when slot holds a model (0..127), else 0.
int model_slot_in_use(int slot);

// Loads texture slot i (0..63) of a model from a texture name (the first 31
// characters, lower-cased); a texture that cannot be loaded leaves the slot
// without a bitmap (developer warning).
void model_load_texture(loaded_model *pm, int i, const char *name);

// Applies the mission's texture replacements for the named ship to the model:
// per entry, the first slot whose base bitmap file name (without extension)
// is the old name is loaded anew with the new name.
void model_apply_texture_replacements(int model_num, const char *ship_name);

// Copies the model-bound fields of each source definition to the destination
// definition of the same subobj_name among the first count entries.
void model_copy_subsystem_bindings(int count, model_subsystem_info *dest, const model_subsystem_info *source);

// The eight corners of a box in the order (min x, min y, min z), (max x,
// min y, min z), (max x, max y, min z), (min x, max y, min z), then the same
// four at max z.
void model_box_corners(const vec3d *box_min, const vec3d *box_max, vec3d corners[8]);

// Gives every subsystem of the list its first model path (path_index; -2
// none) and moves a path start closer than 490 units to 500 units out.
void model_set_subsystem_paths(loaded_model *pm, int n_subsystems, model_subsystem_info *subsystems);
// Rebuilds the bay list from the paths named "$bayNN".
void model_find_bay_paths(loaded_model *pm);

// ---------------------------------------------------------------------------
// Reading model files
// ---------------------------------------------------------------------------

// Reads a file into pm (zeroed by the caller, its id set) and binds the
// subsystem definitions to it. Returns 1 when read, -1 when the file is
// missing and not required or is refused (then pm may hold partial lists: the
// caller frees them; the definitions are left exactly as they were). A wrong
// signature, a missing required file and a chunked submodel are fatal.
int model_read_file(loaded_model *pm, const char *filename, int n_subsystems, model_subsystem_info *subsystems,
                    int must_exist);

// Fills a bound definition from a properties text and the bound name.
void model_parse_subsystem_properties(model_subsystem_info *subsystem, const char *props, const char *bound_name);

// Releases everything a loaded record owns and zeroes it (textures are given
// back through the page-out). The record's slot is not touched.
void model_free_record(loaded_model *pm);

// ---------------------------------------------------------------------------
// Submodel instances, transforms and queries
// ---------------------------------------------------------------------------

// Clears blown_off, the angles and the current rate; sets the desired rate
// and acceleration; start_time = now.
void submodel_instance_init(submodel_instance *smi, float desired_rate, float rate_accel);
// Clears blown_off, the angles and the three rates.
void submodel_instance_clear(submodel_instance *smi);

// Back to the model's own state: gun rotation 0, textures as loaded, every
// submodel at its start visibility with zero angles, no instance and no
// arcs, lights 0; resets the renderer's thruster state.
void model_reset_instance(int model_num);
// Copies an owner's instance into a submodel (and its destroyed version and
// lower-detail versions). A bad submodel number does nothing.
void model_apply_submodel_instance(int model_num, int submodel_num, submodel_instance *smi);

// One frame (frametime seconds) of a freely rotating subsystem.
void model_update_rotation(const model_subsystem_info *psub, submodel_instance *smi, float frametime);
// One frame of a stepped rotation (timestamp clock).
void model_update_stepped_rotation(const model_subsystem_info *psub, submodel_instance *smi);
// Sets axis_point: a model-space point on the submodel's rotation axis.
void model_find_submodel_rotation_axis(submodel_instance *smi, int model_num, int submodel_num);

// Builds turret_matrix from the turret's normal and sets MSS_TURRET_AXES_SET
// (resets the model instance on the way).
void model_compute_turret_axes(int model_num, model_subsystem_info *turret);
// Turns base heading and barrel pitch toward a world point by at most one
// frame's turn (frametime seconds at the turret's rate); 0 (nothing done)
// when the turret has no separate barrel.
int model_turn_turret_toward(int model_num, model_subsystem_info *turret, const matrix *orient, angles *base_angles,
                             angles *gun_angles, const vec3d *pos, const vec3d *dst, float frametime);

// A point of a submodel's frame into the world, through every frame on the
// chain below the root (submodel < 0: the model frame itself).
void model_submodel_point_to_world(vec3d *out, const vec3d *pnt, int model_num, int submodel_num,
                                   const matrix *orient, const vec3d *pos);
// A direction of a submodel's frame turned into the world (no offsets).
void model_submodel_dir_rotate(vec3d *out, const vec3d *dir, int model_num, int submodel_num, const matrix *orient);
// The same for the model of a ship object, with the object's orientation.
void model_submodel_dir_to_world(vec3d *out, const vec3d *dir, const object *objp, int submodel_num);
// The unit vector of the submodel's movement axis and that axis in world
// space (through model_submodel_dir_to_world).
void model_submodel_axis_to_world(vec3d *unit_axis, vec3d *world_axis, int model_num, int submodel_num,
                                  const object *objp);
// The sum of the offsets on the chain below the root; zero for submodel < 0.
void model_submodel_origin(vec3d *out, int model_num, int submodel_num);

// Screen boxes; call between r3d_start_frame and r3d_end_frame. Outputs may
// be null and are written only when a corner projected. 0 when all eight
// corners projected, 2 otherwise.
int model_screen_bounding_box(int model_num, const matrix *orient, const vec3d *pos, int *left, int *top, int *right,
                              int *bottom);
// The same for one submodel's box: 1 for a bad submodel number, 2 when no
// corner projects, 0 otherwise.
int model_submodel_screen_bounding_box(int model_num, int submodel_num, const matrix *orient, const vec3d *pos,
                                       int *left, int *top, int *right, int *bottom);
// Screen rectangle of a sphere: 2 when its centre does not project, else 0.
int model_sphere_screen_rect(float radius, const vec3d *centre, int *left, int *top, int *right, int *bottom);

// Dock points: by name or dock type name ("cargo", "rearm", "generic"), by
// type bits from an index on; -1 when none.
int model_find_dock_point_by_name(int model_num, const char *name);
int model_find_dock_point_by_type(int model_num, int type_flags, int first_index);
// Position in the bay list of the bay path of that name; -1 when none.
int model_find_bay_path_by_name(int model_num, const char *name);
// Adds an electrical arc for this frame (submodel -1: the detail-0 root);
// ignored for a bad submodel or past 8 arcs.
void model_submodel_add_arc(int model_num, int submodel_num, const vec3d *p1, const vec3d *p2, int arc_type);
// The children of the detail-0 root of a ship's model that rotate freely and
// turned less than 30 degrees since the last update: into list (room for the
// model's submodel count), their number into count.
void model_list_rotating_submodels(int *list, int *count, const object *objp);

// ---------------------------------------------------------------------------
// Triggered animation state (constructed with each ship subsystem)
// ---------------------------------------------------------------------------

// Puts a state in its constructed form: empty queues with unset entries, all
// motion zero, no current instance, inactive. Destruction does nothing.
void model_anim_state_init(model_anim_state *state);
void model_anim_state_destroy(model_anim_state *state);

// ---------------------------------------------------------------------------
// Services of the geometry, octant, collision and rendering code
// ---------------------------------------------------------------------------

// Render flags of model_render and model_render_submodel (an unsigned 32-bit
// word; bits above MRF_IGNORE_DETAIL_BOXES have no effect).
#define MRF_OUTLINE 0x1                     // software path: polygon edges in the outline colour
#define MRF_SHOW_BOXES 0x2                  // debug: bounding boxes
#define MRF_SHOW_PATHS 0x4                  // debug: paths
#define MRF_SHOW_RADIUS 0x8                 // debug: sphere of the model's radius
#define MRF_SHOW_SHIELD 0x10                // debug: shield mesh
#define MRF_SHOW_THRUSTERS 0x20             // thruster submodels and engine glows
#define MRF_LOCK_DETAIL 0x40                // the locked detail level instead of the distance
#define MRF_NO_POLYS 0x80                   // no filled polygons
#define MRF_UNLIT 0x100                     // no lighting
#define MRF_UNTEXTURED 0x200                // no textures
#define MRF_NO_TMAP_FLAG2 0x400             // polygon flag 2 left out
#define MRF_FACE_SHADING 0x800              // software path: light with the polygon's normal
#define MRF_DARKEN_WITH_DISTANCE 0x1000     // dim with distance, skip when far
#define MRF_CENTRE_Z 0x2000                 // centre on z; moves the thruster stretch threshold
#define MRF_OUTLINE_NO_COLOR 0x4000         // software path: edges in the current colour
#define MRF_SHOW_INVISIBLE_FACES 0x8000     // software path: faces without a bitmap in green
#define MRF_AUTO_CENTRE 0x10000             // draw around the auto-centre point
#define MRF_SHOW_DOCKS 0x20000              // debug: dock points and bay paths
#define MRF_ALL_TRANSPARENT 0x40000         // every buffer blended with the model alpha
#define MRF_NO_ZBUFFER 0x80000              // z-buffer off for every submodel
#define MRF_NO_CULL 0x100000                // no back-face culling
#define MRF_FORCE_BITMAP 0x200000           // every buffer with the forced bitmap
#define MRF_DETAIL_PLUS_ONE 0x400000        // the next coarser detail level
#define MRF_CENTER_LIGHT_MINUS 0x800000     // centre-light mode -1
#define MRF_CENTER_LIGHT_PLUS 0x1000000     // centre-light mode 1
#define MRF_NO_NEBULA_FOG 0x2000000         // no nebula fog
#define MRF_HW_WIREFRAME 0x4000000          // with MRF_NO_POLYS: wireframe buffers
#define MRF_NO_GLOWMAPS 0x8000000           // no glow maps
#define MRF_IGNORE_DETAIL_BOXES 0x10000000  // submodels whatever their detail boxes say

// Draws the model at pos with orientation orient under the render flags;
// objnum is the object drawn (-1 none), reserved is not read, replacement
// (may be null) holds a bitmap per texture number (< 0 keeps the model's).
// Uses the render state set by the setters below; a negative model number
// draws nothing. Call between the start and the end of a 3-D frame.
void model_render(int model_num, const matrix *orient, const vec3d *pos, uint flags, int objnum = -1,
                  int reserved = -1, const int *replacement_textures = nullptr);
// Draws one submodel by itself at pos and orient (debris, detached parts).
// A bad model or submodel number draws nothing.
void model_render_submodel(int model_num, int submodel_num, const matrix *orient, const vec3d *pos, uint flags,
                           int objnum = -1, const int *replacement_textures = nullptr);

// Render state of the next model drawn; it persists until set again (a cloak
// and the forced bitmap it sets end with the next model_render).
// Scale every buffer by (x, y, z) and blend it with bitmap at alpha;
// (1, 1, 1, -1, -1.0) restores normal drawing.
void model_set_scale_and_fade(float x, float y, float z, int bitmap, float alpha);
// The alpha of MRF_ALL_TRANSPARENT draws (1.0 at start).
void model_set_alpha(float alpha);
// The bitmap of MRF_FORCE_BITMAP draws; -1 none.
void model_set_forced_bitmap(int bitmap);
// The squad insignia drawn on insignia faces; -1 none.
void model_set_insignia_bitmap(int bitmap);
// The detail level used under MRF_LOCK_DETAIL.
void model_set_locked_detail_level(int level);
// The outline colour: an opaque colour of r, g, b (0..255).
void model_set_outline_color(int r, int g, int b);
// Cloak effect of the next model drawn: full (non-zero) draws with the cloak
// bitmap, culling on and the sort order reversed through texture unit 0;
// partial (0) uses unit 2. The unit's texture matrix is pushed and moved by
// shift (null: none); alpha (0..255) is the renderer's cloak intensity.
void model_setup_cloak(const vec3d *shift, int full, int alpha);
// Every setter's default, no cloak, normal sort order (tests and restarts).
void model_render_reset_state();
// The detail-box scale back to 1.0 and the scaled detail box to zero (part of
// resetting the renderer's thruster state).
void model_render_clear_detail_box();

// The scrolling texture effect of the software path (set by the background
// code around its model draws): while enabled, texture coordinates move by
// the offsets and polygons take the colour r, g, b (0..255).
struct model_texture_scroll_state {
    int enabled;
    float u_offset;
    float v_offset;
    int r, g, b;
};
extern model_texture_scroll_state Model_texture_scroll;

// Query flags of model_collide.
#define MC_TEST_MODEL 0x1        // the submodel geometry
#define MC_TEST_SHIELD 0x2       // the shield mesh instead (never both)
#define MC_SPHERE_ONLY 0x4       // stop at the bounding sphere
#define MC_BOX_ONLY 0x8          // stop at each submodel's box
#define MC_INFINITE_RAY 0x10     // a ray without end
#define MC_SWEPT_SPHERE 0x20     // a sphere of sphere_radius moves along the segment
#define MC_ONE_SUBMODEL 0x40     // only submodel_num, in the frame the caller gives
#define MC_SUBMODEL_TREE 0x80    // submodel_num and its children, placed from the model's frame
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
    float hit_distance;   // fraction of the segment at the nearest hit (MC_BOX_ONLY: units from the start)
    vec3d hit_local;      // in the frame of the hit submodel
    vec3d hit_world;
    int hit_submodel;     // -1 for a shield hit
    int hit_texture;      // base bitmap of the textured polygon hit, -1 otherwise
    float hit_u;
    float hit_v;
    int hit_shield_face;  // -1 none
    vec3d hit_normal;     // in the frame of the hit submodel
    int hit_on_edge;      // 1 when a moving sphere touched an edge
    const void *hit_flat_polygon;      // the polygon chunk hit in its data block (one of the two; null
    const void *hit_textured_polygon;  // for the other, and for box, sphere and shield hits)
};

// Answers one collision query filled by the caller; the number of hits
// (0 none). Testing both the shield and the model is fatal. Not re-entrant.
int model_collide(model_collision_query *query);
// Makes the collision walk's vertex reference list hold count entries
// (grown together with the interpreter's point tables).
void model_collide_ensure_points(int count);
// The number of polygons of a submodel (flat and textured, sort lists
// included; a list ending at an unknown chunk counts 0); 0 for a bad number.
int model_count_polys(int model_num, int submodel);

// Render state of the model being drawn (its cloak is the renderer's
// gr_cloak): the light factor (1.0 = full light).
float model_render_get_light_factor();
// The detail level chosen for the model being drawn (0 finest).
int model_render_get_detail_level();
// The world point that a submodel's stored vertex points are relative to:
// the model's position plus the running sum of submodel offsets.
void model_render_get_submodel_origin(vec3d *origin);
// The squad insignia bitmap set by model_set_insignia_bitmap (-1 none).
int model_render_get_insignia_bitmap();

// Opens (or creates) the index-buffer cache of a model file about to be
// read; model_crc is the CRC-32 of the whole model file (cf_crc32_update
// from 0), which the cache must carry to be used.
void model_ibx_open(uint model_crc, const char *filename);
// Closes whichever index-buffer cache file is open.
void model_ibx_close();
// Builds a submodel's vertex buffer and index lists from its data block.
void model_build_vertex_buffers(submodel_info *sm, loaded_model *pm);
// Builds and frees the eight octants of a model.
void model_octants_create(loaded_model *pm);
void model_octants_free(loaded_model *pm);
// Gives a model's bitmaps back: nothing for a model that is not loaded, or
// with release while the model is still in use. release drops the texture
// references (a freed map's handles become -1); otherwise only their pixel
// data is freed and the slots stay for a later page-in. Glow bank bitmaps
// lose one reference either way.
void model_page_out_textures(int model_num, bool release);
// Loads every map of the model's textures and its glow bank bitmaps now
// (ship_class >= 0: that class's non-darkening colours, else the default
// list, are used for the conversion). Nothing for a model that is not loaded.
void model_page_in_textures(int model_num, int ship_class = -1);

// Octant of a point (model frame, or world frame when orient and pos are
// both given) and its three neighbours across x, y and z, into octants[0..3];
// the model record into model_out. Either output may be null.
void model_find_octant(const vec3d *pnt, int model_num, const matrix *orient, const vec3d *pos,
                       loaded_model **model_out, int octants[4]);

// Two vertices of a submodel picked with the common random source, in its
// frame (submodel < 0: the detail-0 root), with the first normal of each
// when asked (normals may be null). A submodel without vertices gives the
// origin and zero normals.
void model_submodel_two_random_points(int model_num, int submodel_num, vec3d *point1, vec3d *point2,
                                      vec3d *normal1 = nullptr, vec3d *normal2 = nullptr);
// The same pick made with the seeded generator from seed and seed + 1, so
// every machine given the same seed gets the same two vertices; the common
// random source is not drawn.
void model_submodel_two_seeded_points(int model_num, int submodel_num, int seed, vec3d *point1, vec3d *point2);
// Distance from a world point to a submodel's bounding box (submodel < 0: the
// detail-0 root) when the model stands at pos with orient; 0 inside, and 0
// for a bad model or submodel number.
float model_distance_to_bbox(int model_num, int submodel_num, const matrix *orient, const vec3d *pos,
                             const vec3d *point);
// Signed distance from a point (model frame) to the nearest face plane of the
// model's box: negative inside. inside (may be null) becomes 1 when the point
// is inside all six faces; closest (may be null) the point on that face
// moved by offset along the face's outward normal. 0 for a bad model.
float model_bbox_face_distance(vec3d *closest, const vec3d *point, int model_num, int *inside, float offset);
// The same for a ship object and a world point (closest in world space); 0
// and nothing else for an object that is not a ship with a model.
float object_bbox_face_distance(vec3d *closest, const object *objp, const vec3d *point, int *inside, float offset);

// Console switches of the model code: while Model_texturing is 0 models draw
// untextured, while Model_polys is 0 model_render draws no polygons; models
// with MRF_DARKEN_WITH_DISTANCE dim beyond Model_darkening_distance; tiled
// models get the tiled polygon flags while Model_tiling is set.
extern int Model_texturing;
extern int Model_polys;
extern float Model_darkening_distance;
extern int Model_tiling;

// The auto-centre point's debug sphere has the model's radius over this.
#define MODEL_AUTOCENTRE_SPHERE_DIVISOR 4.5f

// Debug drawing asked for by the render flags (inside the model's instance;
// none of them draws under MRF_OUTLINE_NO_COLOR): a submodel's box (submodel
// < 0: the octant boxes, and a white sphere at the auto-centre point of a
// model that has one), the paths, the dock points and bay paths (the _htl
// forms on the hardware path), the shield mesh (which also makes the outline
// colour white).
void model_draw_bounding_box(int model_num, int submodel_num, uint flags);
void model_draw_paths(int model_num, uint flags);
void model_draw_paths_htl(int model_num, uint flags);
void model_draw_dock_points(int model_num, uint flags);
void model_draw_dock_points_htl(int model_num, uint flags);
void model_draw_shield_mesh(int model_num, uint flags);
// Resets the renderer's thruster state.
void model_clear_thruster_info();

#endif
