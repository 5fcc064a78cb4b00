/*
 * Weapons: the weapon classes of "weapons.tbl" and the live weapons, each the
 * instance of an object of type 2.
 *
 * Only the fields and operations other modules touch so far are laid out;
 * the rest arrives with the weapon code.
 */
#ifndef WEAPON_WEAPON_H
#define WEAPON_WEAPON_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "object/object.h"
#include "parse/scripting.h"

struct color;

#define MAX_WEAPONS 350
#define MAX_WEAPON_TYPES 200

// Render types (weapon_class_info.render_type).
#define WEAPON_RENDER_NONE -1
#define WEAPON_RENDER_LASER 1
#define WEAPON_RENDER_MODEL 2

// Subtypes (weapon_class_info.subtype).
#define WEAPON_SUBTYPE_PRIMARY 0
#define WEAPON_SUBTYPE_SECONDARY 1
#define WEAPON_SUBTYPE_BEAM 2

// Class flags (weapon_class_info.flags).
#define WCF_HOMING_HEAT 0x1
#define WCF_HOMING_ASPECT 0x2
#define WCF_HOMING 0x200
#define WCF_BOMB 0x4000

// Class flags 2 (weapon_class_info.flags2).
#define WCF2_PIERCE_SHIELDS 0x2
#define WCF2_LOCAL_SSM 0x8

// weapon_instance.weapon_flags bits.
#define WF_EMP_DISABLED 0x10  // engines dead: the weapon drifts
#define WF_DESTROYED_BY_WEAPON 0x40

// The blast of an impact.
struct shockwave_params {
    char name[32];
    char model_name[32];
    float inner_radius;  // full damage within this distance
    float outer_radius;
    float damage;
    float blast;
    float speed;
    int damage_type_idx;
};

// Weapon subtypes (weapon_class_info.subtype).
#define WP_LASER 0    // primary
#define WP_MISSILE 1  // secondary

struct weapon_class_info {
    int render_type;  // WEAPON_RENDER_ value
    int subtype;      // WEAPON_SUBTYPE_ value (WP_ names the same values)
    uint flags;       // WCF_ bits
    uint flags2;      // WCF2_ bits
    float max_speed;  // "$Velocity:"
    float mass;       // "$Mass:"
    float damage;     // "$Damage:"
    float lifetime;   // "$Lifetime:"
    shockwave_params shockwave;
    float lssm_stage5_vel;  // "+Stage 5 Velocity:"
    // Script hooks run when a weapon of the class hits a ship or another
    // weapon; no table fills them, so they stay {0, -1, 0, -1}.
    script_hook ship_collision_hook;
    script_hook weapon_collision_hook;
};

extern weapon_class_info Weapon_classes[MAX_WEAPON_TYPES];

struct weapon_instance {
    int weapon_info_index;  // class; -1 when the slot is free
    int objnum;
    int team;               // IFF team of the firing ship, -1 none
    float lifeleft;         // seconds of life left
    fix creation_time;      // mission_time at creation
    uint weapon_flags;      // WF_ bits
    object *homing_object;  // current homing target; &obj_used_list for none
    int group_id;           // firing group; shots of one group share a light
    int lssm_stage;         // local subspace missile stage 1..5, -1 not one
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
// Weapon class index of that name (case ignored); -1 for none.
int weapon_class_lookup_by_name(const char *name);
// Counts one more use of the weapon class for paging in.
void weapon_class_mark_used(int weapon_class);

// Once at start-up: reads, sorts and finishes the weapon classes, then resets
// the live weapons.
void weapon_init();

// Frees what the weapon classes own (game shutdown).
void weapon_close();

// Level start: clears the missile list and resets swarm, corkscrew, EMP
// and trails.
void weapon_level_init();

// Pages in what the weapon classes used in the level need.
void weapon_page_in();

// The weapon hits hit_obj (null: nothing) at pos: explosion, sound,
// shockwave or area damage; the weapon is marked dead.
void weapon_impact(object *weapon_obj, object *hit_obj, const vec3d *pos);

// The damage multiplier of a weapon against a ship (1 by default).
float weapon_get_damage_scale(int weapon_class, const object *weapon_obj, const object *target_obj);

// Creates a weapon: its object number, -1 when none could be made.
int weapon_create(const vec3d *pos, const matrix *orient, int weapon_class, int parent_objnum, int group = -1, int is_locked = 0, int flags = 0);

#endif
