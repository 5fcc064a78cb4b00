/*
 * Docking groups: the per-object dock lists, walks over a docked group and
 * the group queries, the per-frame move of a group, the dead-dock lists, and
 * the dock lists of a mission's parse objects before their ships exist.
 *
 * Invariants callers rely on:
 * - Docking is symmetric: when A lists B at its dock point a, B lists A at
 *   its own dock point b. dock_link_objects and dock_unlink_objects keep it
 *   so; each entry is allocated alone and freed by the unlink.
 * - A group is the set reached through the dock lists. Without the
 *   mission's dock-tree flag only a pair, or a hub and its direct partners,
 *   is walked; with it every member is visited once, also around a cycle.
 * - A walk's visit function may set info->stop to end the walk early.
 */
#ifndef OBJECT_OBJECTDOCK_H
#define OBJECT_OBJECTDOCK_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct object;
struct parse_object;

// One entry of an object's dock list (or dead dock list).
struct dock_instance {
    dock_instance *next;
    int dockpoint_used;      // dock point of the owner's model
    object *docked_objp;     // the object docked there
};

// One entry of a parse object's dock list.
struct parse_dock_instance {
    parse_dock_instance *next;
    char dockpoint_used[32];   // dock point name
    parse_object *docked_objp; // the partner
};

// What a walk reads (params) and gathers (results).
struct dock_walk_values {
    bool bool_value;
    char char_value;
    int int_value;
    float float_value;
    double double_value;
    object *objp_value;
    vec3d *vecp_value;
    vec3d *vecp_value2;
};

// Passed through a walk; zero it before each walk.
struct dock_walk_info {
    bool stop;  // set by a visit to end the walk
    dock_walk_values params;
    dock_walk_values results;
};

typedef void (*dock_visit_fn)(object *objp, dock_walk_info *info);
typedef void (*pdock_visit_fn)(parse_object *pobjp, dock_walk_info *info);

// Dock-group axes for the extent queries.
#define DOCK_AXIS_RIGHT 0
#define DOCK_AXIS_UP 1
#define DOCK_AXIS_FORWARD 2

// The object of the first dock-list entry, or null when not docked.
object *dock_get_first_docked_object(const object *objp);
// 1 when other is in objp's dock list.
int dock_check_docked_with(const object *objp, const object *other);
// objp's dock point used by other, or -1.
int dock_find_dockpoint_used_by(const object *objp, const object *other);
// The object of objp's first entry at that dock point, or null.
object *dock_find_object_at_dockpoint(const object *objp, int dockpoint);
// Number of entries of objp's dock list.
int dock_count_docked(const object *objp);

// Docks a at point_a to b at point_b (an entry at the front of each list).
void dock_link_objects(object *a, int point_a, object *b, int point_b);
// Removes the first entry for b from a's list and for a from b's list; two
// objects not docked to each other stay as they are.
void dock_unlink_objects(object *a, object *b);

// The same pair of operations on the dead dock lists, which keep whom a
// departing or dying ship was docked to.
void dock_dead_link(object *a, int point_a, object *b, int point_b);
void dock_dead_unlink(object *a, object *b);
// Frees the object's dock records without touching its partners' (the whole
// table is being reset).
void dock_free_instances(object *objp);
// Undocks an object that is going away from every partner, live or dead,
// so no partner keeps a record pointing at a freed slot.
void dock_release_object(object *objp);
// The object of the first dead-dock-list entry, or null.
object *dock_get_first_dead_docked_object(const object *objp);

// Calls visit for every object of objp's group (objp alone when undocked).
void dock_evaluate_tree(object *objp, dock_walk_info *info, dock_visit_fn visit);

// Sum of the physics masses of the group.
float dock_total_mass(object *objp);
// Highest speed (forward speed) in the group; 0 when none is positive.
float dock_group_max_speed(object *objp);
float dock_max_forward_speed(object *objp);
// Mean position of the group's objects.
void dock_group_centre(vec3d *out, object *objp);
// 1 when other is objp or in objp's group.
int dock_group_contains(object *objp, object *other);
// Largest distance from objp's position, along objp's axis (DOCK_AXIS_), of
// the bounding-box face points of the group's ship models; 0 for a bad axis.
float dock_group_extent_along_axis(object *objp, int axis);
// Largest distance of those points from the line through objp's position
// along that axis; 0 for a bad axis.
float dock_group_radius_across_axis(object *objp, int axis);

// The per-frame move of objp's group: every member is kept in place against
// the fastest member. Each group moves once per pass (OBJ_FLAG_DOCK_MOVED).
void dock_move_group(object *objp, float frametime);
// Holds child at the dock point it shares with parent, unless either is
// still flying its (un)docking toward the other.
void dock_keep_child_in_place(object *child, object *parent, float frametime);

// Parse objects.
int pdock_has_docked(const parse_object *p);
// Links a and b with the dock point names (cut to 31 characters).
void pdock_link(parse_object *a, const char *point_a, parse_object *b, const char *point_b);
int pdock_check_docked_with(const parse_object *a, const parse_object *b);
// a's dock point name toward b, or null.
const char *pdock_dockpoint_name_for(const parse_object *a, const parse_object *b);
// Frees p's list and leaves it empty.
void pdock_free_list(parse_object *p);
// Calls visit for every parse object of p's group, p first.
void pdock_evaluate_tree(parse_object *p, dock_walk_info *info, pdock_visit_fn visit);
// Docks the created ships of root's whole tree, parents before children;
// each parse object is marked (P2_DOCK_VISITED) once docked.
void pdock_dock_whole_tree(parse_object *root);

#endif
