/*
 * Weapons: the weapon classes of "weapons.tbl" and the live weapons, each the
 * instance of an object of type 2.
 *
 * Invariants callers rely on:
 * - A slot of Weapons is free exactly while its weapon_info_index is below
 *   0; Num_weapons counts the others.
 * - Every live secondary has exactly one node in the missile list, primaries
 *   none; the swarm, corkscrew, flak and missile records of a weapon live as
 *   long as it does, its trail outlives it and fades out.
 */
#ifndef WEAPON_WEAPON_H
#define WEAPON_WEAPON_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "object/object.h"
#include "scripting/scripting.h"

#include "graphics/2d.h"

#include <vector>

#define MAX_WEAPONS 350
#define MAX_WEAPON_TYPES 200

// Render types (weapon_class_info.render_type).
#define WEAPON_RENDER_NONE -1
#define WEAPON_RENDER_LASER 1
#define WEAPON_RENDER_MODEL 2

// Subtypes (weapon_class_info.subtype); -1 while a new class has none yet.
#define WEAPON_SUBTYPE_PRIMARY 0
#define WEAPON_SUBTYPE_SECONDARY 1
#define WEAPON_SUBTYPE_BEAM 2

// The subtypes by name, in subtype order ("Laser", "Missile", "Beam").
extern const int Num_weapon_subtypes;
extern const char *const Weapon_subtype_names[];

// Class flags (weapon_class_info.flags). Bit 8 is never set.
#define WCF_HOMING_HEAT 0x1
#define WCF_HOMING_ASPECT 0x2
#define WCF_ELECTRONICS 0x4
#define WCF_SPAWN 0x8
#define WCF_REMOTE_DETONATE 0x10
#define WCF_PUNCTURE 0x20
#define WCF_SUPERCAP 0x40
#define WCF_COUNTERMEASURE 0x80
#define WCF_HOMING 0x200
#define WCF_SWARM 0x400
#define WCF_TRAIL 0x800
#define WCF_BIG_SHIP 0x1000
#define WCF_CHILD 0x2000
#define WCF_BOMB 0x4000
#define WCF_HUGE 0x8000
#define WCF_NO_DUMBFIRE 0x10000
#define WCF_THRUSTERS 0x20000
#define WCF_IN_TECH_DATABASE 0x40000
#define WCF_PLAYER_ALLOWED 0x80000
#define WCF_BOMBER_PLUS 0x100000
#define WCF_CORKSCREW 0x200000
#define WCF_PARTICLE_SPEW 0x400000
#define WCF_EMP 0x800000
#define WCF_ENERGY_SUCK 0x1000000
#define WCF_FLAK 0x2000000
#define WCF_BEAM 0x4000000
#define WCF_TAG 0x8000000
#define WCF_SHUDDER 0x10000000
#define WCF_MUZZLE_FLASH 0x20000000
#define WCF_LOCKARM 0x40000000
#define WCF_STREAM 0x80000000u

// Class flags 2 (weapon_class_info.flags2).
#define WCF2_BALLISTIC 0x1
#define WCF2_PIERCE_SHIELDS 0x2
#define WCF2_DEFAULT_IN_TECH_DATABASE 0x4
#define WCF2_LOCAL_SSM 0x8
#define WCF2_TAGGED_ONLY 0x10
#define WCF2_CYCLE 0x20
#define WCF2_SMALL_ONLY 0x40
#define WCF2_SAME_TURRET_COOLDOWN 0x80
#define WCF2_APPLY_NO_LIGHT 0x100
#define WCF2_TRANSPARENT 0x200

// weapon_instance.weapon_flags bits.
#define WF_LOCK_WARNING_PLAYED 0x1  // the player was warned of this missile
#define WF_NO_FLYBY 0x4             // no fly-by sound (player's shot, or played)
#define WF_VISIBLE 0x8              // the bolt was drawn in its last render
#define WF_EMP_DISABLED 0x10        // engines dead: the weapon drifts
#define WF_LOCKED_WHEN_FIRED 0x20
#define WF_DESTROYED_BY_WEAPON 0x40
#define WF_SPAWNED 0x80             // a child of another weapon

// Weapon subtypes (weapon_class_info.subtype).
#define WP_LASER 0    // primary
#define WP_MISSILE 1  // secondary

// Most names one "$Flags:" list is read with.
#define MAX_WEAPON_FLAGS 18
// Sections of one beam, and skill levels of the miss factor.
#define MAX_BEAM_SECTIONS 5
#define NUM_SKILL_LEVELS 5

// The blast of an impact. Before any table is read: names empty, numbers 0,
// damage type -1.
struct shockwave_params {
    char name[32];        // shockwave type; empty: the default one
    char model_name[32];  // 3-D model of the shockwave
    float inner_radius;   // full damage within this distance
    float outer_radius;   // no damage beyond this distance
    float damage;
    float blast;
    float speed;          // 0: the blast is applied at once, no shockwave object
    vec3d rotation;       // angles of the model, radians in 0..2 pi
    int damage_type;      // damage type index, -1 none
};

// The trail of a weapon with WCF_TRAIL.
struct trail_params {
    vec3d pt;
    float start_width, end_width;
    float start_alpha, end_alpha;
    float max_life;  // seconds
    int stamp;       // ms between trail points: 1000 x max_life / 129, 0 until set
    int bitmap;
};

// One layer of a beam.
struct beam_section_params {
    float width;
    int texture;
    ubyte rgba_inner[4];
    ubyte rgba_outer[4];
    float flicker;
    float z_add;
    float tile_factor;
    int tile_type;
    float translation;
    int frames;
    int fps;
};

struct beam_params {
    int type;
    float life;    // seconds
    int warmup;    // ms
    int warmdown;  // ms
    float muzzle_radius;
    int particle_count;
    float particle_radius;
    float particle_angle;
    int particle_ani;
    float miss_factor[NUM_SKILL_LEVELS];
    int beam_snd, warmup_snd, warmdown_snd;
    int section_count;
    int muzzle_glow;
    int muzzle_glow_frames;
    int muzzle_glow_fps;
    int shots;
    float shrink_factor;
    float shrink_pct;
    beam_section_params sections[MAX_BEAM_SECTIONS];
    float range;
    float attenuation;
};

// One weapon class. Plain data: the table may be cleared with memset; the
// two owned texts are freed by weapon_close.
struct weapon_class_info {
    char name[32];  // unique, compared without regard to case
    char title[48];
    char *description;  // owned, may be null
    int subtype;        // WEAPON_SUBTYPE_ value (WP_ names the same values)
    int render_type;    // WEAPON_RENDER_ value
    char model_name[32];  // model file, or the laser bitmap's name
    int model_num;
    char external_model_name[32];
    int external_model_num;
    int target_lod;
    char *tech_description;  // owned, may be null
    char tech_anim_name[32];
    char tech_title[32];
    char tech_model_name[32];
    char hud_image_name[32];
    int hud_image;
    int laser_bitmap;
    int laser_bitmap_frames;
    int laser_bitmap_fps;
    int laser_glow;
    int laser_glow_frames;
    int laser_glow_fps;
    float laser_length;
    color laser_color_1;
    color laser_color_2;  // black: no change over the life
    float laser_head_radius;
    float laser_tail_radius;
    float max_speed;  // "$Velocity:"
    float free_flight_time;
    float mass;  // "$Mass:"
    float fire_wait;
    float damage;  // "$Damage:"
    shockwave_params shockwave;
    shockwave_params dinky_shockwave;
    fix arm_time;  // 16.16 seconds
    float arm_dist;
    float arm_radius;
    float det_range;
    float armor_factor;
    float shield_factor;
    float subsystem_factor;
    float lifetime_min;  // -1 none
    float lifetime_max;  // -1 none
    float lifetime;      // "$Lifetime:"
    float energy_consumed;
    uint flags;   // WCF_ bits
    uint flags2;  // WCF2_ bits
    float turn_time;
    float cargo_size;  // never 0 on secondaries and ballistic primaries
    float rearm_rate;
    float weapon_range;
    short spawn_type;  // class index, -1 none (while loading: spawn-name index)
    short spawn_count;
    float spawn_angle;
    short swarm_count;
    float min_lock_time;
    int lock_pixels_per_sec;
    int catchup_pixels_per_sec;
    int catchup_penalty;
    float fov;  // cosine of half the seeker's view cone
    float seeker_strength;
    int launch_snd;
    int impact_snd;
    int disarmed_impact_snd;
    int flyby_snd;
    trail_params trail;
    char icon_name[32];
    char anim_name[32];
    int impact_explosion;
    float impact_explosion_radius;
    int dinky_impact_explosion;
    float dinky_impact_explosion_radius;
    float emp_intensity;
    float emp_time;
    float leech_weapon;
    float leech_afterburner;
    beam_params beam;
    float tag_time;
    int tag_level;
    int muzzle_flash;
    int ssm_index;
    int pspew_count;
    int pspew_time;  // ms
    float pspew_vel;
    float pspew_radius;
    float pspew_life;
    float pspew_scale;
    int pspew_bitmap;
    char pspew_bitmap_name[32];
    int pspew_bitmap_frames;
    int pspew_bitmap_fps;
    int cscrew_num_fired;
    float cscrew_radius;
    float cscrew_twist;
    int cscrew_counter_rotate;
    int cscrew_fire_delay;  // ms
    int decal_texture;
    int decal_glow_texture;
    int decal_burn_texture;
    int decal_burn_time;  // ms
    int decal_backface_texture;
    float decal_radius;
    float elec_intensity;
    int elec_lifetime;  // ms
    float elec_engine_mult;
    float elec_weapon_mult;
    float elec_beam_turret_mult;
    float elec_sensors_mult;
    int elec_randomness;  // ms
    int elec_new_style;
    int lssm_warpout_delay;  // ms
    int lssm_warpin_delay;   // ms
    float lssm_stage5_vel;   // "+Stage 5 Velocity:"
    float lssm_warpin_radius;
    float lssm_lock_range;
    float fof;
    int shots;
    float cm_aspect_effectiveness;
    float cm_heat_effectiveness;
    float cm_effective_radius;
    int swarm_wait;  // ms
    float min_range;
    float submodel_rot_accel;
    float submodel_rot_speed;
    int damage_type;
    float alpha_max;
    float alpha_min;
    float alpha_cycle;
    // Script hooks run when a weapon of the class hits a ship or another
    // weapon; no table fills them, so they stay {0, -1, 0, -1}.
    script_hook ship_collision_hook;
    script_hook weapon_collision_hook;
};

// The classes in use are the first Num_weapon_types records.
extern weapon_class_info Weapon_classes[MAX_WEAPON_TYPES];
extern int Num_weapon_types;

// The class ships get when they name no countermeasure (-1 none).
extern int Default_countermeasure_class;

// The player weapon precedence of the loadout screens: class indices.
extern int Player_weapon_precedence[MAX_WEAPON_TYPES];
extern int Num_player_weapon_precedence;

struct trail;
struct ship_subsys;

// One live weapon. A slot is free while weapon_info_index is below 0.
struct weapon_instance {
    int weapon_info_index;  // class; -1 when the slot is free
    int objnum;             // -1 when free
    int team;               // IFF team of the firing ship, -1 none
    int species;            // species of the firing ship's class, -1 none
    float lifeleft;         // seconds of life left
    int target_num;         // object aimed at, for hit-or-miss tracking; -1 none
    int target_sig;         // its signature; -1 none
    float nearest_dist;     // closest distance to target_num so far
    fix creation_time;      // mission_time at creation
    uint weapon_flags;      // WF_ bits
    object *homing_object;  // current homing target; &obj_used_list for none
    ship_subsys *homing_subsys;  // targeted subsystem, null none
    vec3d homing_pos;       // current aim point; zero: not computed yet
    vec3d homing_rotvel;    // turn rate the homing turn reached last frame (zero at creation)
    short swarm_index;      // swarm record, -1 none
    int missile_list_index;  // node in the missile list, -1 none
    struct trail *trail;     // null none
    ship_subsys *turret_subsys;  // the turret that fired it, null none
    int group_id;           // firing group; shots of one group share a light
    int thruster_bitmap;    // current thruster flame frame, -1 none
    float thruster_frame;
    int thruster_glow_bitmap;  // -1 none
    float thruster_glow_frame;
    float thruster_glow_noise;  // 1 at creation
    int attack_point_stamp;     // timestamp: choose a new attack point
    vec3d attack_point;         // relative to the target
    int cmeasure_ignore_sig;    // countermeasure decided against, -1 none
    int cmeasure_chase_sig;     // countermeasure chased, -1 none
    short cscrew_index;         // corkscrew record, -1 none
    int pspew_stamp;            // next particle spew; -1 at once, 0 never
    short flak_index;           // flak record, -1 none
    int lssm_warpout_time;      // timestamps of a local subspace missile
    int lssm_warpin_time;
    int lssm_stage;             // local subspace missile stage 1..5, 0 aborted, -1 not one
    int lssm_warp_idx;          // its warp effect object
    float lssm_warp_time;
    float lssm_warp_pct;
    vec3d lssm_target_pos;
    ubyte alpha_backward;       // alpha cycle direction of a transparent class
    float alpha_current;        // current alpha, -1 until first drawn
};

extern weapon_instance Weapons[MAX_WEAPONS];

// Frees the weapon slot of a weapon object being deleted.
void weapon_delete(object *obj);
// The weapon's step before it moves.
void weapon_pre_move(object *obj);
// Lifetime, homing and trail after the weapon moved.
void weapon_process_post(object *obj, float frametime);
// Draws one weapon object.
void weapon_render(object *obj);
// The current colour of a laser bolt's light; nothing for a null colour or
// an object that is no live weapon.
void weapon_get_laser_color(color *c, object *obj);
// Homing weapons react to the countermeasures launched this frame.
void weapon_process_cmeasures();
// Weapon class index of that name (case ignored) among the classes in use;
// -1 for none or a null name.
int weapon_class_lookup_by_name(const char *name);
// The same for callers that never pass a null name.
int weapon_class_index(const char *name);
// Counts one more use of the weapon class for paging in.
void weapon_class_mark_used(int weapon_class);

// Once at start-up: reads the explosions, then "weapons.tbl" and every
// "*-wep.tbm", sorts and finishes the classes, then resets the live weapons.
// A failed read or parse error of the weapon tables is fatal.
void weapon_init();

// Reads one weapon table (base, or add-on while parse_modular_table_flag is
// set) into the class table.
void weapon_parse_sections(const char *filename);
// Reads one "$Name:" entry of a section (0 primary, 1 secondary or
// countermeasure, 2 beam). The class index, or -1 when no class was made or
// changed.
int weapon_parse_entry(int section_type, int modular);
// Reads "$Flags:" when it is next, into the class.
void weapon_parse_flags(weapon_class_info *weaponp);
// Reads the keys of one blast block, each the prefix and the base key.
void weapon_parse_shockwave(shockwave_params *sw, const char *prefix);
// Resets a record to the defaults of a new class (texts not freed).
void weapon_class_set_defaults(weapon_class_info *weaponp);
// Rearranges the classes into their fixed groups, keeping the reading order
// inside each: primaries, big-ship primaries, beams, secondaries, big-ship
// secondaries, child secondaries.
void weapon_sort_classes();

// Frees what the weapon classes own (game shutdown): the texts and the
// spawn names.
void weapon_close();

// ---------------------------------------------------------------------------
// Weapon explosions: animated flashes of up to four detail levels ("boom",
// "boom_1", "boom_2", "boom_3"), from "weapon_expl.tbl", "*-wxp.tbm" and the
// classes that name one. Indices stay valid for the whole run.

#define MAX_WEAPON_EXPL_LOD 4

struct weapon_expl_lod {
    char filename[32];
    int bitmap_id;  // first frame, -1 none
    int num_frames;
    int fps;
};

struct weapon_expl_info {
    int lod_count;  // 1..4
    weapon_expl_lod lod[MAX_WEAPON_EXPL_LOD];
};

// One entry of the explosion tables, kept while they are read.
struct lod_checker {
    char filename[32];
    int num_lods;  // 0 when the entry has no "$LOD:"
};

// Reads "weapon_expl.tbl" and every "*-wxp.tbm", then loads each listed
// explosion. A file whose read fails is left, the others are read.
void weapon_expl_init();
// Reads one explosion table into the checker list.
void weapon_expl_parse(const char *filename);
// The explosion of that name (case ignored), loaded with up to lod_count
// levels when new (at most 4); -1 when its first level cannot be loaded.
int weapon_expl_load(const char *name, int lod_count);
// The bitmap of the level to draw for an explosion of that radius at pos, by
// its size on screen (one level coarser behind the viewer); -1 for an index
// that names no explosion.
int weapon_expl_get_bitmap(int index, const vec3d *pos, float radius);

// ---------------------------------------------------------------------------
// Live weapons

extern int Num_weapons;  // used slots of Weapons

// The list of live secondaries: one node per live secondary, none for
// primaries, in creation order from Missile_obj_list.next.
#define MAX_MISSILE_OBJS MAX_WEAPONS
#define MISSILE_OBJ_USED 0x1
struct missile_obj {
    missile_obj *next, *prev;
    int flags;   // MISSILE_OBJ_USED
    int objnum;
};
extern missile_obj Missile_obj_list;  // head: next and prev only
// Node index of the missile list, null outside 0 .. MAX_MISSILE_OBJS - 1.
missile_obj *missile_obj_by_index(int index);

// The current firing-group id (0..255), then advances it, wrapping.
int weapon_next_group_id();

// The life of a new weapon of the class for a random fraction r in [0, 1):
// between lifetime_min and lifetime_max (random_scale multiplies the random
// part), lifetime_max alone when there is no minimum, else lifetime.
float weapon_pick_life(const weapon_class_info *wip, float r, float random_scale = 1.0f);

// Level start: frees every slot, empties the missile list and trails, resets
// swarm, corkscrew and EMP records and zeroes the usage counts.
void weapon_level_init();

// Pages in what the weapon classes used in the level need (the mission's
// weapon pools and what ships marked, children one level deep; every class
// with "-loadallweps").
void weapon_page_in();
// Loads the models of every class the level does not use (nothing with
// "-loadallweps", which loaded them already).
void weapon_load_other_models();

// The weapon hits hit_obj (null: nothing) at pos: sound, explosion,
// shockwave or area damage, electronics, EMP and children; the weapon is
// marked dead. Nothing for an object that is no live weapon.
void weapon_impact(object *weapon_obj, object *hit_obj, const vec3d *pos);
// 1 when the weapon is armed (its arm time, distance and radius passed).
int weapon_armed(const weapon_instance *wp);
// The impact sound of a weapon of the class hitting hit_obj (null: nothing)
// at pos; hits that can come in swarms pass a 50 ms gate.
void weapon_hit_sound(const object *hit_obj, int weapon_class, const vec3d *pos, int armed);

// The damage multiplier of a weapon against a target: a dud lock-armed
// missile and ships that shrug off small weapons; 1 when anything is missing.
float weapon_get_damage_scale(int weapon_class, const object *weapon_obj, const object *target_obj);

// Instant blast of the weapon at pos: every ship (navigation buoys aside)
// and asteroid within the outer radius takes its share, scaled as for the
// object hit directly (hit_obj, may be null).
void weapon_area_damage(object *weapon_obj, const shockwave_params *sw, const vec3d *pos, object *hit_obj);
// Disrupts the ship's subsystems near pos for the electronics time of the
// weapon class.
void weapon_do_electronics(object *ship_obj, const vec3d *pos, int weapon_class);
// The child weapons of a detonating weapon, in a cone round its heading;
// nothing once its parent is gone.
void weapon_spawn_children(object *weapon_obj);

// Homing of one weapon (slot num) for this frame: target keeping, aim point,
// lead, speed and turn.
void weapon_home(object *obj, int num, float frame_time);
// A heat seeker's search of its view cone for the nearest hostile ship or
// decoy (decoys count at half their distance); none when nothing fits.
void weapon_find_heat_target(object *obj, int num);
// A homing weapon took the decoy obj as its new target: its launcher hears
// of it when a player flies it.
void weapon_cmeasure_evaded_notice(object *obj);

// Damage and blast that a blast at pos of the given radii and strength does
// to a ship or asteroid: 0 when it is reached (outputs set), -1 when not (no
// ship or asteroid, beyond the outer radius or beyond limit, each plus the
// object's radius). Full strength within the inner radius, then damage falls
// with the square and blast linearly to the outer radius.
int weapon_area_calc_damage(const object *objp, const vec3d *pos, float inner_rad, float outer_rad, float max_blast,
                            float max_damage, float *blast, float *damage, float limit);
// Pushes objp away from pos with the blast (nothing for 0): a shockwave's
// shock (from_shockwave) or a whack at the point.
void weapon_area_apply_blast(object *objp, const vec3d *pos, float blast, int from_shockwave);

// Creates a weapon of the class at pos (orient null: identity) for the parent
// object (-1 none): its object number, or -1 when nothing was made (a beam
// class, with a warning; no free slot even after asking the object system to
// free some; a model that does not load; no free object).
int weapon_create(const vec3d *pos, const matrix *orient, int weapon_class, int parent_objnum, int group = -1,
                  int is_locked = 0, int is_spawned = 0);

// Gives a new weapon its homing target (target object -1 none), the lock
// state it was fired with and the targeted subsystem; nothing for a negative
// weapon object.
void weapon_set_homing_target(int weapon_objnum, int parent_objnum, int target_objnum, int locked,
                              ship_subsys *target_subsys);
// Explodes the weapon where it is; nothing for a null object, one that is no
// weapon or a free slot.
void weapon_detonate(object *weapon_obj);
// The launch velocity and behaviour of a countermeasure just dropped by the
// ship (seed: the launch's random value).
void cmeasure_set_launch_velocity(object *decoy_obj, object *ship_obj, int seed);

// Leaves particles behind a weapon of a class with WCF_PARTICLE_SPEW, at the
// class's interval.
void weapon_particle_spew(object *obj);

#endif
