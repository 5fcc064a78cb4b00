/*
 * Ships: the ship records paired with ship objects, the ship classes and the
 * list of ship objects.
 *
 * Only the fields and operations other modules touch so far are laid out;
 * the rest of the record arrives with the ship code.
 */
#ifndef SHIP_SHIP_H
#define SHIP_SHIP_H

#include "globalincs/pstypes.h"
#include "object/object.h"
#include "math/vecmat.h"
#include "model/model.h"

#define MAX_SHIPS 400
#define MAX_SHIP_CLASSES 130
#define MAX_SHIP_PRIMARY_BANKS 3
// Gun points of one bank of a model.
#define MAX_SHIP_BANK_SLOTS 25
#define MAX_SHIP_ARCS 2

// Subsystem types (SUBSYSTEM_ENGINE ...) come from model/model.h.

// Ship flags (ship.flags).
#define SHIP_TRIGGER_DOWN 0x10000
#define SHIP_DYING 0x40000000

// Weapon state of a ship (part of the ship record).
struct ship_weapon {
    int num_primary_banks;
    // Per primary bank: the gun points one shot takes (0 fires them all),
    // the next gun point to use, the charge 0..1 of each gun point and the
    // charge gained per second.
    int primary_firing_points_per_shot[MAX_SHIP_PRIMARY_BANKS];
    int primary_next_slot[MAX_SHIP_PRIMARY_BANKS];
    float primary_slot_charge[MAX_SHIP_PRIMARY_BANKS][MAX_SHIP_BANK_SLOTS];
    float primary_recharge_rate[MAX_SHIP_PRIMARY_BANKS];
};

// One subsystem of a ship, on its ship's circular list (the list head is a
// node of the ship record).
struct ship_subsys {
    ship_subsys *next;
    ship_subsys *prev;
    model_subsystem_info *system_info;  // its definition in the class
    float current_hits;
    float max_hits;
    submodel_instance base_instance;    // the subsystem's submodel
    submodel_instance barrel_instance;  // a turret's barrel submodel
    model_anim_state anim_state;
};

struct ship {
    int objnum;      // -1 marks a free record
    int ai_index;    // AI record, -1 none
    int ship_class;  // index into Ship_classes
    int model_num;
    float ship_max_shield_strength;
    float ship_max_hull_strength;
    char ship_name[32];
    int team;        // IFF index
    int wingnum;     // -1 none
    uint flags;      // SHIP_ bits
    ship_weapon weapons;
    // Electrical arcs: end points in the ship's frame and the end time of
    // each (0 = inactive).
    vec3d arc_ends[MAX_SHIP_ARCS][2];
    int arc_end_stamp[MAX_SHIP_ARCS];
    ship_subsys subsys_list;  // head of the ship's subsystem list
};

extern ship Ships[MAX_SHIPS];

// One ship class of "ships.tbl".
struct ship_class_info {
    float damp;     // linear damping time
    int model_num;
    int target_model_num;  // model of "$TOF target file:", -1 none
};

extern ship_class_info Ship_classes[MAX_SHIP_CLASSES];
extern int Num_ship_classes;

// Node of the list of ship objects, in creation order.
struct ship_obj {
    ship_obj *next;
    ship_obj *prev;
    int flags;   // 1 = in use
    int objnum;
};

// Head of the circular list of ship objects (empty: links to itself).
extern ship_obj Ship_obj_list;

// The eye of a ship: its model's first eye point in world space, else the
// object's own position; the orientation is the object's.
void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj);

// Slot of the in-use ship with that name (case ignored; start objects count
// only with include_start set); -1 for none or a null name.
int ship_find_by_name(const char *name, int include_start);

// Ship class index of that name (case ignored); -1 for none or a null name.
int ship_class_lookup_by_name(const char *name);
// Frees the ship record of a ship object being deleted.
void ship_delete(object *obj);
// The ship's step before objects move; it does nothing.
void ship_process_pre(object *obj, float frametime);
// The ship's per-frame processing after its object moved (ends with its AI).
void ship_process_post(object *obj, float frametime);
// Draws one ship object.
void ship_render(object *obj);
// Fires the ship's selected primary banks; returns the weapons created.
int ship_fire_primary_weapons(object *obj, int stream_weapons, int force);
// For a ship not firing its primaries this frame; 1 when it handled a ship.
int ship_stop_fire_primary_banks(object *obj);
// Fires the current secondary bank; returns the weapons launched.
int ship_fire_secondary_weapon(object *obj, int allow_swarm);
// Launches a countermeasure (rand_val -1 draws one); 1 when one was made.
int ship_launch_countermeasure(object *obj, int rand_val);
// Strength 0..1 of the ship's subsystems of that type.
float ship_get_subsys_type_strength(const ship *shipp, int type);
// 1 when the ship's subsystems of that type are disrupted.
int ship_subsys_type_disrupted(const ship *shipp, int type);
// Per-frame update of the targeting lasers and artillery locks.
void ship_process_targeting_lasers();
// Keeps a multiplayer observer's object within bounds.
void player_stray_reset_origin(object *obj);

#endif
