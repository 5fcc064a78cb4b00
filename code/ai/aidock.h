/*
 * Docking and undocking, support ships and rearming, and the fighter bays of
 * carriers: the dock submode machine and its geometric primitive, the rearm
 * link between a ship and its support ship, and the bay-door bookkeeping of
 * ships launching from or landing in a carrier.
 *
 * Invariants callers rely on:
 * - Two objects are docked exactly when the dock lists of the object world
 *   say so; ai_do_objects_docked_stuff and ai_do_objects_undocked_stuff are
 *   the only AI code that links or unlinks them, and neither links twice nor
 *   unlinks a pair that is not docked.
 * - Every dock point index taken from a goal, a mission or the dock lists is
 *   checked against the model before it is used.
 * - A ship counts at most once as a user of its carrier's bay doors
 *   (bay_doors_held), so the users count never goes below zero.
 */
#ifndef AI_AIDOCK_H
#define AI_AIDOCK_H

#include "ai/ai.h"

struct object;
struct ship;

// Stages of ai_dock_align_and_approach (DOCK_STAGE_ATTACHED is in ai.h).
#define DOCK_STAGE_NONE 0
#define DOCK_STAGE_APPROACH 1
#define DOCK_STAGE_CLOSE 2
#define DOCK_STAGE_BACK_OFF 3
#define DOCK_STAGE_WITHDRAW 4
#define DOCK_STAGE_CLEAR 5

// Submodes of AI_MODE_DOCK not named in ai.h.
#define DOCK_SUB_FIND_PATH 21
#define DOCK_SUB_FOLLOW_PATH 22
#define DOCK_SUB_REARMING 26
#define DOCK_SUB_DOCKED 27
#define DOCK_SUB_UNDOCK_BACK_OFF 31
#define DOCK_SUB_UNDOCK_WITHDRAW 32
#define DOCK_SUB_UNDOCK_CLEAR 33
#define DOCK_SUB_UNDOCK_DONE 34

// Goal flag: the back-off sound of this undock goal was played.
#define GOAL_FLAG_BACKOFF_SOUND 0x80

// The values returned by the stages that have no distance to give, and by
// any stage for a docker whose engines are gone.
#define DOCK_NO_DISTANCE -99999.9f
#define DOCK_ENGINES_GONE 9999.9f

// What one call of ai_dock_align_and_approach saw (pass a pointer to one as
// its approach argument to read it back).
struct dock_approach {
    vec3d docker_centre;    // the two dock centres, world
    vec3d dockee_centre;
    int stage;
    int submodel;           // the dockee point's moving submodel, -1 fixed
    vec3d rotation_centre;  // zero when fixed
    float radius;           // 0 when fixed
    float rotation_speed;
};

// Game sounds of docking (played in 3-D at the docker).
#define SND_DOCK_ATTACH 18
#define SND_DOCK_DETACH 19
#define SND_DOCK_DEPART 20

// The dock centre (midpoint of its two points) and the unit up direction of
// the object's dock point in world coordinates; a point on a moving
// submodel goes through the submodel chain at the object's current angles
// unless as_fixed is set. False (outputs untouched) for a non-ship or a bad
// index. normal (may be null) gets the world normal.
bool ai_dock_point_world(object *objp, int dock_point, bool as_fixed, vec3d *centre, vec3d *up, vec3d *normal);
// The moving submodel carrying the object's dock point, -1 when fixed or
// the point is unknown.
int ai_dock_point_submodel(const object *objp, int dock_point);

// Bookkeeping of a ship that leaves while rearming or serving: ends or
// aborts every rearm link it has.
void ai_cancel_support(object *objp);

// The fighter-bay fields of one ship. On a ship using a bay: which bay of
// the carrier (also the subtype of the door animations), 1 while it counts
// as a user of the doors, and the carrier's ship index (-1 none). On a
// carrier: the door state (0 closed, 1 opening, 2 open), when the opening
// ends (0 none) and the number of ships holding the doors.
struct ship_bay_info {
    int owner_sig;  // signature of the ship object the fields belong to
    ubyte bay_index;
    ubyte bay_doors_held;
    int bay_carrier;
    ubyte bay_doors_state;
    int bay_doors_ready_stamp;
    int bay_doors_users;
};

// The bay fields of a ship, cleared when the slot belongs to a new ship;
// null for a null ship or one without an object.
ship_bay_info *ship_bay_of(const ship *shipp);

// Bit n: entry n of the model's bay list is being flown into; 0 for a model
// number outside the table.
uint bay_paths_in_use(int model_num);

// The door bookkeeping of one bay of a carrier (see the module header).
// Nothing for a null carrier.
void bay_doors_update(ship *carrier, int bay_index);

// Level start: the bay paths are taken in turn from the first again, no bay
// path is in use and every ship's bay fields are cleared.
void ai_bay_level_init();

#endif
