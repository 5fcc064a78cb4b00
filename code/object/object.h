/*
 * The object table: every thing in the game world (ships, weapons, fireballs,
 * debris, shockwaves, asteroids, jump nodes, observers, beams and a few
 * marker kinds) is one record of obj_array, plus the per-frame move pass and
 * the per-object render dispatch.
 *
 * Invariants callers rely on:
 * - Every slot is on exactly one of three circular rings through next/prev:
 *   free, create (made since the last merge) or used. The free ring hands out
 *   slots from its head and takes freed ones at its tail, so a freed object
 *   number is reused only after every slot free before it.
 * - A slot holding an object never has signature 0, and each new object in a
 *   slot gets a signature no earlier object in it had: a stored (object
 *   number, signature) pair tells whether the object still exists. Ships
 *   count from 300000, everything else from 1.
 * - obj_count is the number of slots off the free ring; the create ring is
 *   empty after every merge.
 * - An object flagged OBJ_FLAG_SHOULD_BE_DEAD stays fully alive until the
 *   next move pass deletes it; obj_delete frees at once.
 * - Every walk of the used ring that calls other modules goes through
 *   obj_walk: whatever its callees create, flag or delete at once (the object
 *   in hand, the next one or any other), the walk returns each object that is
 *   still on the ring exactly once, never a freed slot, and leaves objects
 *   merged after it started for the next walk.
 * - The passes dispatch on the object's type; per-type work belongs to the
 *   owning subsystems.
 */
#ifndef OBJECT_OBJECT_H
#define OBJECT_OBJECT_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "physics/physics.h"
#include "ai/ai.h"

struct dock_instance;
struct flight_controls;
class jump_node;
struct parse_object;
struct ship;

#define MAX_OBJECTS 1000
// From this many objects on, every creation flags disposable objects dead.
#define OBJ_RECLAIM_THRESHOLD 990
#define OBJ_FIRST_SIGNATURE 1
#define OBJ_FIRST_SHIP_SIGNATURE 300000
#define MAX_OBJECT_SOUNDS 32
#define OBJ_WEAPON_LIGHT_GROUPS 256

// Object types.
#define OBJ_NONE 0
#define OBJ_SHIP 1
#define OBJ_WEAPON 2
#define OBJ_FIREBALL 3
#define OBJ_START 4
#define OBJ_WAYPOINT 5
#define OBJ_DEBRIS 6
#define OBJ_CMEASURE 7
#define OBJ_GHOST 8
#define OBJ_POINT 9
#define OBJ_SHOCKWAVE 10
#define OBJ_WING 11
#define OBJ_OBSERVER 12
#define OBJ_ASTEROID 13
#define OBJ_JUMP_NODE 14
#define OBJ_BEAM 15
#define MAX_OBJECT_TYPES 16

// Object flags (object.flags). Other subsystems define and test bits of
// their own in the gaps.
#define OBJ_FLAG_RENDERS 0x1
#define OBJ_FLAG_COLLIDES 0x2
#define OBJ_FLAG_PHYSICS 0x4
#define OBJ_FLAG_SHOULD_BE_DEAD 0x8
#define OBJ_FLAG_INVULNERABLE 0x10        // cleared by obj_create
#define OBJ_FLAG_PROTECTED 0x20
#define OBJ_FLAG_PLAYER_SHIP 0x40
#define OBJ_FLAG_NO_SHIELDS 0x80
#define OBJ_FLAG_JUST_UPDATED 0x100       // multiplayer: skip one physics step
#define OBJ_FLAG_COULD_BE_PLAYER 0x200
#define OBJ_FLAG_WAS_RENDERED 0x400
#define OBJ_FLAG_NOT_IN_COLL 0x800        // not yet in collision pairs
#define OBJ_FLAG_BEAM_PROTECTED 0x1000
#define OBJ_FLAG_SPECIAL_WARP 0x2000
#define OBJ_FLAG_DOCK_MOVED 0x4000        // moved with its dock group this pass
#define OBJ_FLAG_TARGETABLE_AS_BOMB 0x8000

struct object {
    object *next;             // ring links (free, create or used ring)
    object *prev;
    int signature;            // 0 while free after a deletion
    sbyte type;               // OBJ_ type; OBJ_NONE when free
    int parent;               // creating object's number, -1 none
    int parent_sig;           // its signature at creation
    sbyte parent_type;        // its type at creation
    int instance;             // index into the type's own table
    uint flags;               // OBJ_FLAG_ bits
    vec3d pos;                // world position of the centre
    matrix orient;            // world orientation
    float radius;
    vec3d last_pos;           // position before this frame's motion
    matrix last_orient;
    physics_info phys_info;
    float shield_quadrant[4];
    float hull_strength;
    short objsnd_num[MAX_OBJECT_SOUNDS];  // attached looping sounds, -1 empty
    ushort net_signature;     // multiplayer identity, 0 at creation
    int num_pairs;            // collision pairs naming this object
    jump_node *jnp;           // the node of a jump-node object
    dock_instance *dock_list;       // objects docked to this one
    dock_instance *dead_dock_list;  // objects it was docked to when it died
};

extern object obj_array[MAX_OBJECTS];
// Ring heads; only next and prev are meaningful.
extern object obj_used_list;
extern object obj_create_list;

extern int obj_count;          // slots off the free ring
extern int obj_highest_index;  // highest object number in use
extern int obj_inited;

// The object the view is attached to; the local player's object and its
// ship (null when none). The player's AI record is Player_ai (ai/ai.h).
extern object *viewer_obj;
extern object *player_obj;
extern ship *Player_ship;

// Switches of the move pass (console "collisions" and "arc_light").
extern int Collisions_enabled;
extern int Arc_light;
// One byte per weapon light group: 1 once the group lit this frame.
extern ubyte obj_weapon_light_groups[OBJ_WEAPON_LIGHT_GROUPS];

// Type names for scripts, indexed by type number.
extern const char *obj_type_names[MAX_OBJECT_TYPES];

#define OBJ_INDEX(objp) ((int)((objp) - obj_array))

// A walk of the used ring in ring order that survives the deletions its
// callees make: obj_delete moves every running walk past the object it
// frees, and the walk ends at the object that was last when it started.
// Walks nest; every started walk must be stopped (innermost first). obj_init
// ends every running walk.
struct obj_walk {
    object *next;     // the object returned next
    object *last;     // the last object to return (the tail at the start)
    int done;         // 1 once last has been returned or the ring ran out
    obj_walk *outer;  // the walk that was running when this one started
};
void obj_walk_start(obj_walk *walk);
// The next object of the walk, or null at its end.
object *obj_walk_next(obj_walk *walk);
void obj_walk_stop(obj_walk *walk);

// Empties the table: every slot zeroed and free in index order, signatures
// 100 + index, counters reset, collision pairs reset. viewer_obj = null.
void obj_init();

// A new object on the create ring, or -1 when no slot is free. parent is an
// object number or -1; a null orient gives the identity; a null pos keeps
// what the slot held. Flags get OBJ_FLAG_NOT_IN_COLL and lose
// OBJ_FLAG_INVULNERABLE. Physics is reset to its defaults.
int obj_create(int type, int parent, int instance, const matrix *orient, const vec3d *pos, float radius,
               uint flags);

// Frees object objnum at once (its pairs, its type's record, its sounds). The
// player's ship becomes a ghost instead. Fatal for types the table cannot
// delete (countermeasure, wing, unknown).
void obj_delete(int objnum);

// Flags disposable objects (expiring debris, perishable fireballs, then
// weapons) dead until at most wanted slots would stay in use.
void obj_reclaim_slots(int wanted);

// Moves the create ring to the tail of the used ring in creation order,
// adding each object's collision pairs first.
void obj_merge_created_list();

// Replaces the flags; switching OBJ_FLAG_COLLIDES removes or adds the
// object's pairs.
void obj_set_flags(object *obj, uint new_flags);

// Resets the pair pool and adds the pairs of every used object again.
void obj_rebuild_all_pairs();

// Shield quadrants. The quadrant maximum is a quarter of a ship's maximum
// shield strength; other types have 0.
float obj_get_max_shield_quad(const object *obj);
// Sum of the quadrants; 0 with OBJ_FLAG_NO_SHIELDS.
float obj_get_shield_strength(const object *obj);
// Every quadrant = total / 4.
void obj_set_shield_strength(object *obj, float total);
// Adds delta spread over the quadrants (or, with the AI profile's smart
// shields, to the weakest quadrants first), each kept within [0, max].
void obj_add_shield_strength(object *obj, float delta);
// Shield sum over the ship's maximum; 0 for non-ships and a zero maximum.
float obj_get_shield_fraction(const object *obj);
// Hull over the ship's maximum hull (ships only); 0 for a zero maximum or a
// negative hull.
float obj_get_hull_fraction(const object *obj);

// IFF team of ships, weapons, debris, asteroids and jump nodes; -1 others.
int obj_team(const object *obj);

// 1 when the dock list (dead dock list) is not empty.
int obj_is_docked(const object *obj);
int obj_is_dead_docked(const object *obj);


// Switches the gliding flag of the object's physics (read by the autopilot).
void object_set_glide(object *obj, int on);

// ------------------------------------------------------------------ passes

// The whole move pass of one frame (seconds): deletes dead objects, merges
// new ones, moves each, moves dock groups, then countermeasures, beams,
// collisions, swarm records and artillery locks.
// The per-object steps (pre-move, physics, post-move, dock moves) may create
// objects (they wait on the create ring until the next pass), flag any object
// dead, or delete any object at once, the one being moved included: an object
// freed at once gets no further step, and every object still alive is moved
// exactly once.
void obj_move_all(float frametime);
// The type's step before the object moves.
void obj_pre_move(object *obj, float frametime);
// The physics step of one object.
void obj_physics_step(object *obj, float frametime);
// Fires weapons and switches the afterburner from a control record, in a
// frame of frametime seconds.
void obj_fire_controls(object *obj, const flight_controls *controls, float frametime);
// The type's step after the object moved, with its dynamic lights.
void obj_move_one(object *obj, float frametime);
// Multiplayer observer: moves the local player's observer object.
void obj_move_observer_player(float frametime);
// Draws one object by type; nothing for an object flagged dead.
void obj_render(object *obj);

// The render list of the frame: the visible objects with their depth along
// the eye's forward axis (centre, nearest and farthest point), and the order
// in which they are drawn (farthest first).
struct obj_render_entry {
    object *obj;
    float z;
    float min_z;
    float max_z;
};

// The render pass of the scene (a 3-D frame and the view must be set up):
// culls every rendering object against the view, sorts the visible ones far
// to near and calls render_function on each, with the nebula's fog per
// object; then draws the queued thruster and batcher items. The viewer's own
// ship in a cockpit view whose class shows it is not drawn but reported
// through *render_viewer_last (set to false first; may be null).
void obj_render_all(void (*render_function)(object *obj), bool *render_viewer_last);

#endif
