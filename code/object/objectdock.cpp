// Docking groups.

#include "object/objectdock.h"

#include "ai/ai.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"

// One visited bit per object number (the walk clears one byte more).
#define DOCK_VISITED_BYTES 126
// One visited bit per parse object.
#define PDOCK_VISITED_BYTES 13

// ------------------------------------------------------------------ lists

static void dock_list_push(dock_instance **head, int point, object *other)
{
    // New entries go to the front, so the newest link is the first one a search meets. Nothing
    // here looks for an existing entry: linking the same pair twice leaves two entries on each
    // side, and each needs its own unlink. The block is filled field by field, so a field added to
    // dock_instance needs a line here too.
    dock_instance *entry = (dock_instance *)mem_alloc(sizeof(dock_instance));
    entry->next = *head;
    entry->dockpoint_used = point;
    entry->docked_objp = other;
    *head = entry;
}

// Removes and frees the first entry for other; nothing when there is none.
static void dock_list_remove(dock_instance **head, const object *other)
{
    // link is the address of the pointer that leads to the current entry, either the list head or
    // some entry's next. Writing through it therefore unhooks the first entry the same way as a
    // later one, and the entry is freed only after the list has stopped leading to it.
    for (dock_instance **link = head; *link; link = &(*link)->next) {
        if ((*link)->docked_objp == other) {
            dock_instance *gone = *link;
            *link = gone->next;
            mem_free(gone);
            return;
        }
    }
}

static const dock_instance *dock_list_find(const dock_instance *head, const object *other)
{
    for (const dock_instance *d = head; d; d = d->next) {
        if (d->docked_objp == other) {
            return d;
        }
    }
    return nullptr;
}

object *dock_get_first_docked_object(const object *objp)
{
    return objp->dock_list ? objp->dock_list->docked_objp : nullptr;
}

int dock_check_docked_with(const object *objp, const object *other)
{
    return dock_list_find(objp->dock_list, other) ? 1 : 0;
}

// The dock point returned is the one on objp's own model; the partner's point comes from a second
// call with the arguments swapped. When a pair is linked twice, the newest link answers.
int dock_find_dockpoint_used_by(const object *objp, const object *other)
{
    const dock_instance *d = dock_list_find(objp->dock_list, other);
    return d ? d->dockpoint_used : -1;
}

object *dock_find_object_at_dockpoint(const object *objp, int dockpoint)
{
    for (const dock_instance *d = objp->dock_list; d; d = d->next) {
        if (d->dockpoint_used == dockpoint) {
            return d->docked_objp;
        }
    }
    return nullptr;
}

int dock_count_docked(const object *objp)
{
    // This counts entries, not distinct partners, so a pair linked twice gives 2.
    // dock_evaluate_tree relies on the count to tell a plain pair from a larger group.
    int count = 0;
    for (const dock_instance *d = objp->dock_list; d; d = d->next) {
        count++;
    }
    return count;
}

void dock_link_objects(object *a, int point_a, object *b, int point_b)
{
    // Each side stores its own dock point and a pointer to the other, so both pushes are needed:
    // walks go through either list, and dock_unlink_objects expects to find both entries.
    dock_list_push(&a->dock_list, point_a, b);
    dock_list_push(&b->dock_list, point_b, a);
}

void dock_unlink_objects(object *a, object *b)
{
    // Only a's list is tested, which is enough while links are made and removed in pairs. The
    // early return keeps b's list untouched when a has no entry for b.
    if (!dock_check_docked_with(a, b)) {
        return;
    }
    dock_list_remove(&a->dock_list, b);
    dock_list_remove(&b->dock_list, a);
}

void dock_dead_link(object *a, int point_a, object *b, int point_b)
{
    dock_list_push(&a->dead_dock_list, point_a, b);
    dock_list_push(&b->dead_dock_list, point_b, a);
}

// No docked test is needed first, because dock_list_remove leaves a list without a matching entry
// as it is.
void dock_dead_unlink(object *a, object *b)
{
    dock_list_remove(&a->dead_dock_list, b);
    dock_list_remove(&b->dead_dock_list, a);
}

object *dock_get_first_dead_docked_object(const object *objp)
{
    return objp->dead_dock_list ? objp->dead_dock_list->docked_objp : nullptr;
}

// ------------------------------------------------------------------ walks

static void dock_walk_tree(object *objp, dock_walk_info *info, dock_visit_fn visit, ubyte *visited)
{
    // The visited set holds one bit per object number: the upper part picks the byte and the low
    // three bits pick the bit. Object 13 uses byte 1 (13 >> 3) and bit 5 (13 & 7).
    const int objnum = OBJ_INDEX(objp);
    if (visited[objnum >> 3] & (1 << (objnum & 7))) {
        return;
    }
    // The mark is set before the visit and the recursion. Docking is symmetric, so each partner's
    // list leads straight back here, and without the early mark the recursion would not end.
    visited[objnum >> 3] |= (ubyte)(1 << (objnum & 7));
    visit(objp, info);
    // stop is tested before each further partner, so once a visit sets it, every level of the
    // recursion unwinds without calling visit again.
    for (dock_instance *d = objp->dock_list; d && !info->stop; d = d->next) {
        dock_walk_tree(d->docked_objp, info, visit, visited);
    }
}

// Picks the cheapest walk that covers the group: one visit for an undocked object, two for a plain
// pair, the marked recursion when the mission has the dock-tree flag, and otherwise a hub and its
// partners. The visit function must not change the dock lists, because the loops read next after
// it returns.
void dock_evaluate_tree(object *objp, dock_walk_info *info, dock_visit_fn visit)
{
    if (!obj_is_docked(objp)) {
        visit(objp, info);
        return;
    }

    object *first = dock_get_first_docked_object(objp);
    // Both counts must be 1. If only objp has a single partner, that partner may be a hub with
    // further spokes, and stopping after two visits would miss them.
    if (dock_count_docked(objp) == 1 && dock_count_docked(first) == 1) {
        visit(objp, info);
        if (!info->stop) {
            visit(first, info);
        }
        return;
    }

    if (Mission_info.flags & MISSION_FLAG_DOCK_TREE) {
        // The bits live on the stack of this call, so a visit function may start another walk
        // without disturbing this one.
        ubyte visited[DOCK_VISITED_BYTES];
        memset(visited, 0, sizeof(visited));
        dock_walk_tree(objp, info, visit, visited);
        return;
    }

    // A hub with spokes: the only partner of a spoke is the hub.
    object *hub = dock_count_docked(objp) == 1 ? first : objp;
    // The hub comes first even when the walk was started from a spoke, so a visit function can't
    // assume that its first object is the one passed to dock_evaluate_tree.
    visit(hub, info);
    for (dock_instance *d = hub->dock_list; d && !info->stop; d = d->next) {
        visit(d->docked_objp, info);
    }
}

static void dock_visit_mass(object *objp, dock_walk_info *info)
{
    info->results.float_value += objp->phys_info.mass;
}

float dock_total_mass(object *objp)
{
    // The empty braces zero the whole record. The sum starts from that zero and stop must begin as
    // false, or the walk would end after its first visit.
    dock_walk_info info = {};
    dock_evaluate_tree(objp, &info, dock_visit_mass);
    return info.results.float_value;
}

static void dock_visit_max_speed(object *objp, dock_walk_info *info)
{
    // The comparison is strict and starts at zero, so when nobody moves objp_value stays null, and
    // dock_move_group then falls back on its own object. Between equal speeds the object visited
    // first is kept.
    if (objp->phys_info.speed > info->results.float_value) {
        info->results.float_value = objp->phys_info.speed;
        info->results.objp_value = objp;
    }
}

static void dock_visit_max_fspeed(object *objp, dock_walk_info *info)
{
    if (objp->phys_info.fspeed > info->results.float_value) {
        info->results.float_value = objp->phys_info.fspeed;
        info->results.objp_value = objp;
    }
}

float dock_group_max_speed(object *objp)
{
    dock_walk_info info = {};
    dock_evaluate_tree(objp, &info, dock_visit_max_speed);
    return info.results.float_value;
}

float dock_max_forward_speed(object *objp)
{
    dock_walk_info info = {};
    dock_evaluate_tree(objp, &info, dock_visit_max_fspeed);
    return info.results.float_value;
}

static void dock_visit_centre(object *objp, dock_walk_info *info)
{
    // The sum is built directly in the caller's vector, and the count beside it becomes the
    // divisor in dock_group_centre.
    vec3d_add_to(info->results.vecp_value, &objp->pos);
    info->results.int_value++;
}

void dock_group_centre(vec3d *out, object *objp)
{
    *out = vmd_zero_vector;
    // out is cleared before the walk reads any position, so it must not point at the position of a
    // group member. The count is at least 1, since objp itself is visited. Two objects at x 0 and
    // x 100 sum to 100, and scaling by 1/2 gives 50.
    dock_walk_info info = {};
    info.results.vecp_value = out;
    dock_evaluate_tree(objp, &info, dock_visit_centre);
    vec3d_scale(out, 1.0f / (float)info.results.int_value);
}

static void dock_visit_contains(object *objp, dock_walk_info *info)
{
    // The walk includes objp itself, so asking whether an object's group contains that same object
    // gives 1.
    if (objp == info->params.objp_value) {
        info->results.bool_value = true;
        info->stop = true;
    }
}

int dock_group_contains(object *objp, object *other)
{
    dock_walk_info info = {};
    info.params.objp_value = other;
    dock_evaluate_tree(objp, &info, dock_visit_contains);
    return info.results.bool_value ? 1 : 0;
}

// For each face point of the member's ship-class model box (in world space):
// the largest squared distance from the line start to the nearest point of
// the line (int_value 0) or from the point to the line (int_value 1).
static void dock_visit_box_points(object *objp, dock_walk_info *info)
{
    // Members that aren't ships, or whose ship, class or model can't be resolved, add nothing to
    // the result but still let the walk go on to their partners.
    if (objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return;
    }
    const int ship_class = Ships[objp->instance].ship_class;
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    const loaded_model *pm = model_get_polymodel(Ship_classes[ship_class].model_num);
    if (!pm) {
        return;
    }

    // Each point lies on one model axis at the box limit, with the other two coordinates zero. Box
    // corners aren't measured, so a result can be smaller than the distance to a corner.
    const vec3d face_points[6] = {
        {pm->box_max.x, 0.0f, 0.0f}, {pm->box_min.x, 0.0f, 0.0f}, {0.0f, pm->box_max.y, 0.0f},
        {0.0f, pm->box_min.y, 0.0f}, {0.0f, 0.0f, pm->box_max.z}, {0.0f, 0.0f, pm->box_min.z},
    };
    const vec3d *line_start = info->params.vecp_value;
    const vec3d *line_end = info->params.vecp_value2;
    for (const vec3d &local : face_points) {
        // Model axes into world axes of this member.
        vec3d world;
        vec3d_unrotate(&world, &local, &objp->orient);
        vec3d_add_to(&world, &objp->pos);
        vec3d nearest;
        vec3d_closest_point_on_line(&nearest, line_start, line_end, &world);
        // For a lone ship with box_max.z 50 and box_min.z -70, the forward axis gives 70 along the
        // line and 0 from those two points across it. Squares are compared, and the root is taken
        // once in dock_group_box_query.
        const float dist_sq = info->params.int_value == 0 ? vec3d_dist_squared(&nearest, line_start)
                                                          : vec3d_dist_squared(&nearest, &world);
        if (dist_sq > info->results.float_value) {
            info->results.float_value = dist_sq;
        }
    }
}

static float dock_group_box_query(object *objp, int axis, int across)
{
    vec3d local_axis = vmd_zero_vector;
    switch (axis) {
    case DOCK_AXIS_RIGHT:
        local_axis.x = 1.0f;
        break;
    case DOCK_AXIS_UP:
        local_axis.y = 1.0f;
        break;
    case DOCK_AXIS_FORWARD:
        local_axis.z = 1.0f;
        break;
    default:
        return 0.0f;
    }
    // The line is fixed to objp, not to the member being visited: it starts at objp's position and
    // ends one unit further along the chosen axis, turned into world space. Partners are therefore
    // all measured against objp's orientation.
    vec3d line_start = objp->pos;
    vec3d line_end;
    vec3d_unrotate(&line_end, &local_axis, &objp->orient);
    vec3d_add_to(&line_end, &objp->pos);

    dock_walk_info info = {};
    info.params.int_value = across;
    info.params.vecp_value = &line_start;
    info.params.vecp_value2 = &line_end;
    dock_evaluate_tree(objp, &info, dock_visit_box_points);
    return sqrtf(info.results.float_value);
}

float dock_group_extent_along_axis(object *objp, int axis)
{
    return dock_group_box_query(objp, axis, 0);
}

float dock_group_radius_across_axis(object *objp, int axis)
{
    return dock_group_box_query(objp, axis, 1);
}

// ------------------------------------------------------------------ moving

// The AI record of a ship object, or null.
static const ai_info *dock_ai_of(const object *objp)
{
    // Both indices are checked before use, so a ship without a valid AI record gives null, which
    // dock_ai_flying_to reads as not flying.
    if (objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return nullptr;
    }
    const int ai_index = Ships[objp->instance].ai_index;
    if (ai_index < 0 || ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[ai_index];
}

// 1 while objp's AI is still flying its (un)docking toward goal.
static int dock_ai_flying_to(const object *objp, const object *goal)
{
    const ai_info *aip = dock_ai_of(objp);
    // The submode test depends on the numeric order of the DOCK_SUB_ values: only those above
    // DOCK_SUB_UNDOCK_START count. Renumbering them would change which docking stages are left
    // alone by the group move.
    return aip && aip->mode == AI_MODE_DOCK && aip->submode > DOCK_SUB_UNDOCK_START &&
           aip->goal_obj == OBJ_INDEX(goal);
}

void dock_keep_child_in_place(object *child, object *parent, float frametime)
{
    // Both directions are tested because either partner may be the one whose AI does the flying.
    // Holding the child during that time would fight the AI's own movement.
    if (dock_ai_flying_to(child, parent) || dock_ai_flying_to(parent, child)) {
        return;
    }
    ai_dock_hold(child, parent, frametime);
}

static void dock_move_subtree(object *objp, object *parent, float frametime)
{
    if (objp->flags & OBJ_FLAG_DOCK_MOVED) {
        return;
    }
    // Marked before the recursion, so the entry that leads back to the parent, or round a cycle,
    // ends at the test above. objp is put in place before its own partners, since they are aligned
    // to where it now is.
    objp->flags |= OBJ_FLAG_DOCK_MOVED;
    dock_keep_child_in_place(objp, parent, frametime);
    for (dock_instance *d = objp->dock_list; d; d = d->next) {
        dock_move_subtree(d->docked_objp, objp, frametime);
    }
}

void dock_move_group(object *objp, float frametime)
{
    if (objp->type != OBJ_SHIP && objp->type != OBJ_START) {
        return;
    }
    // obj_move_all calls this for each object in its walk. The first member reached moves the
    // group and marks it, and the others return here. The marks are cleared at the start of the
    // next pass.
    if (!obj_is_docked(objp) || (objp->flags & OBJ_FLAG_DOCK_MOVED)) {
        return;
    }

    dock_walk_info info = {};
    dock_evaluate_tree(objp, &info, dock_visit_max_speed);
    object *leader = info.results.objp_value ? info.results.objp_value : objp;

    if (leader->flags & OBJ_FLAG_DOCK_MOVED) {
        return;
    }
    leader->flags |= OBJ_FLAG_DOCK_MOVED;
    // The leader itself isn't moved, only marked, so its partners' lists can't bring it back as a
    // child. Everyone else is placed outward from it.
    for (dock_instance *d = leader->dock_list; d; d = d->next) {
        dock_move_subtree(d->docked_objp, leader, frametime);
    }
}

// ------------------------------------------------------------------ parse objects

static void pdock_list_push(parse_object *p, const char *point, parse_object *other)
{
    parse_dock_instance *entry = (parse_dock_instance *)mem_alloc(sizeof(parse_dock_instance));
    entry->next = p->dock_list;
    // A null name is replaced before the copy, so the copy doesn't read through a null pointer.
    SAFE_STRCPY(entry->dockpoint_used, point ? point : "");
    entry->docked_objp = other;
    p->dock_list = entry;
}

static const parse_dock_instance *pdock_find(const parse_object *a, const parse_object *b)
{
    for (const parse_dock_instance *d = a->dock_list; d; d = d->next) {
        if (d->docked_objp == b) {
            return d;
        }
    }
    return nullptr;
}

static int pdock_count(const parse_object *p)
{
    int count = 0;
    for (const parse_dock_instance *d = p->dock_list; d; d = d->next) {
        count++;
    }
    return count;
}

int pdock_has_docked(const parse_object *p)
{
    return p->dock_list != nullptr;
}

void pdock_link(parse_object *a, const char *point_a, parse_object *b, const char *point_b)
{
    pdock_list_push(a, point_a, b);
    pdock_list_push(b, point_b, a);
}

int pdock_check_docked_with(const parse_object *a, const parse_object *b)
{
    return pdock_find(a, b) ? 1 : 0;
}

const char *pdock_dockpoint_name_for(const parse_object *a, const parse_object *b)
{
    const parse_dock_instance *d = pdock_find(a, b);
    // The pointer leads into the list entry itself, so it must not be used after pdock_free_list
    // has run on a.
    return d ? d->dockpoint_used : nullptr;
}

void pdock_free_list(parse_object *p)
{
    // next is saved before the entry is freed. Only p's own list goes: partners keep their entries
    // for p, so the lists of a linked group have to be freed together.
    parse_dock_instance *d = p->dock_list;
    while (d) {
        parse_dock_instance *next = d->next;
        mem_free(d);
        d = next;
    }
    p->dock_list = nullptr;
}

static void pdock_walk_tree(parse_object *p, dock_walk_info *info, pdock_visit_fn visit, ubyte *visited)
{
    // The bit number is p's position in Parse_objects, so every linked parse object must be an
    // element of that array; a pointer from elsewhere would index outside the bits, which Verify
    // checks for.
    const int index = (int)(p - Parse_objects);
    Verify(index >= 0 && index < MAX_PARSE_OBJECTS);
    if (visited[index >> 3] & (1 << (index & 7))) {
        return;
    }
    visited[index >> 3] |= (ubyte)(1 << (index & 7));
    visit(p, info);
    for (parse_dock_instance *d = p->dock_list; d && !info->stop; d = d->next) {
        pdock_walk_tree(d->docked_objp, info, visit, visited);
    }
}

void pdock_evaluate_tree(parse_object *p, dock_walk_info *info, pdock_visit_fn visit)
{
    if (!p->dock_list) {
        visit(p, info);
        return;
    }
    parse_object *partner = p->dock_list->docked_objp;
    // Unlike the walk over live objects, this one doesn't look at the mission's dock-tree flag:
    // any group larger than a pair gets the marked recursion, and p is the first one visited.
    if (pdock_count(p) > 1 || pdock_count(partner) > 1) {
        ubyte visited[PDOCK_VISITED_BYTES];
        memset(visited, 0, sizeof(visited));
        pdock_walk_tree(p, info, visit, visited);
        return;
    }
    visit(p, info);
    if (!info->stop) {
        visit(partner, info);
    }
}

static void pdock_dock_subtree(parse_object *p, parse_object *parent)
{
    if (p->flags2 & P2_DOCK_VISITED) {
        return;
    }
    // The parent is already marked, so p's entry for it ends at once. The pair is docked before
    // the recursion, which means p is in place when its own partners are docked to it.
    p->flags2 |= P2_DOCK_VISITED;
    parse_object_dock_pair(p, parent);
    for (parse_dock_instance *d = p->dock_list; d; d = d->next) {
        pdock_dock_subtree(d->docked_objp, p);
    }
}

void pdock_dock_whole_tree(parse_object *root)
{
    if (!root->dock_list || (root->flags2 & P2_DOCK_VISITED)) {
        return;
    }
    // The root has no parent to be docked to and is only marked. Nothing here clears the marks, so
    // a later call with another member of the same tree does nothing.
    root->flags2 |= P2_DOCK_VISITED;
    for (parse_dock_instance *d = root->dock_list; d; d = d->next) {
        pdock_dock_subtree(d->docked_objp, root);
    }
}

void dock_release_object(object *objp)
{
    // The partner is read from the list head again each time, because the unlink frees that entry.
    // Each pass removes at least the entry it found, so the loop ends with an empty list.
    while (objp->dock_list) {
        dock_unlink_objects(objp, objp->dock_list->docked_objp);
    }
    while (objp->dead_dock_list) {
        dock_dead_unlink(objp, objp->dead_dock_list->docked_objp);
    }
}

void dock_free_instances(object *objp)
{
    // The same loop empties the live and the dead list through the addresses of their heads. Both
    // heads end up null, so a second call finds nothing to free.
    for (dock_instance **head : {&objp->dock_list, &objp->dead_dock_list}) {
        while (*head) {
            dock_instance *gone = *head;
            *head = gone->next;
            mem_free(gone);
        }
    }
}
