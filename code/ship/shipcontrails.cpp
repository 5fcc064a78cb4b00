// Contrails (from the class's trail points, while fast enough in missions
// that show them) and afterburner trails (from the thruster points, while
// the afterburner burns).

#include "ship/shipcontrails.h"

#include "mission/missionparse.h"
#include "physics/physics.h"
#include "ship/ship.h"
#include "weapon/trails.h"

// Keeps a ship's contrails and afterburner trails in step with its movement. contrail_ship_process
// runs both kinds: while the condition of a kind holds, a missing set of trails is created and an
// existing one follows its points; when the speed drops or the afterburner stops, trails_let_go
// passes the set on and clears its handles, so the next start makes new trails. The two kinds
// share helpers but have separate handle arrays in the ship. contrail_ship_init must come before
// the first step, since a non-null handle is taken for a live trail.
void contrail_ship_init(ship *shipp)
{
    if (!shipp) {
        return;
    }
    for (int i = 0; i < MAX_SHIP_TRAIL_HANDLES; i++) {
        shipp->trail_handles[i] = nullptr;
    }
    for (int i = 0; i < MAX_SHIP_AB_TRAILS; i++) {
        shipp->ab_trail_handles[i] = nullptr;
    }
}

// Hands every trail of the set over to fade out on its own.
static void trails_let_go(trail **handles, int count)
{
    for (int i = 0; i < count; i++) {
        // Slots can be null where trail_create gave nothing or where the set is shorter than the
        // array.
        if (handles[i]) {
            trail_object_died(handles[i]);
            handles[i] = nullptr;
        }
    }
}

// Unlike contrail_ship_init, which just clears the handles, this tells each live trail first. A
// second call finds null handles and does nothing.
void contrail_ship_delete(ship *shipp)
{
    if (!shipp) {
        return;
    }
    trails_let_go(shipp->trail_handles, MAX_SHIP_TRAIL_HANDLES);
    trails_let_go(shipp->ab_trail_handles, MAX_SHIP_AB_TRAILS);
}

static bool any_trail(trail *const *handles, int count)
{
    for (int i = 0; i < count; i++) {
        // One live handle counts as a started set, so a slot whose creation failed stays empty
        // until the whole set is let go and started again.
        if (handles[i]) {
            return true;
        }
    }
    return false;
}

// The world position of a point in the ship's axes.
static void trail_world_point(vec3d *out, const object *objp, const vec3d *pt)
{
    // The turn comes before the shift, because the point is measured from the ship's centre: 10
    // behind an unturned ship at z 500 lies at z 490.
    vec3d_unrotate(out, pt, &objp->orient);
    vec3d_add_to(out, &objp->pos);
}

// One trail follows its point: a new segment when its interval ran out,
// otherwise the newest point moves with the ship.
static void trail_follow(trail *trailp, const object *objp, const vec3d *pt)
{
    vec3d world;
    trail_world_point(&world, objp, pt);
    if (trail_stamp_elapsed(trailp)) {
        trail_add_segment(trailp, &world);
        trail_set_stamp(trailp);
    } else {
        trail_set_segment(trailp, &world);
    }
}

// A class's contrail description as a trail's.
static trail_params contrail_params(const trail_info *ti)
{
    trail_params p;
    p.pt = ti->pt;
    p.start_width = ti->w_start;
    p.end_width = ti->w_end;
    p.start_alpha = ti->a_start;
    p.end_alpha = ti->a_end;
    p.max_life = ti->max_life;
    p.stamp = ti->stamp;
    p.bitmap = ti->bitmap;
    return p;
}

bool contrails_allowed()
{
    // Nebula missions show them unless toggled off; others only when on.
    const bool nebula = (Mission_info.flags & MISSION_FLAG_FULLNEB) != 0;
    const bool toggle = (Mission_info.flags & MISSION_FLAG_TOGGLE_SHIP_TRAILS) != 0;
    // Examples: a nebula mission without the toggle gives true and with it false; outside a nebula
    // the toggle alone gives true.
    return nebula != toggle;
}

static void afterburner_trails_process(ship *shipp, const object *objp, const ship_class_info *sip)
{
    // No emitters or no bitmap means there is nothing to draw, so the handles are not looked at.
    if (shipp->num_ab_trails <= 0 || shipp->ab_trails[0].bitmap < 0 || sip->afterburner_trail_bitmap < 0) {
        return;
    }
    const int count = shipp->num_ab_trails < MAX_SHIP_AB_TRAILS ? shipp->num_ab_trails : MAX_SHIP_AB_TRAILS;
    if (!(objp->phys_info.flags & PF_AFTERBURNER_ON)) {
        trails_let_go(shipp->ab_trail_handles, MAX_SHIP_AB_TRAILS);
        return;
    }
    if (!any_trail(shipp->ab_trail_handles, MAX_SHIP_AB_TRAILS)) {
        for (int i = 0; i < count; i++) {
            shipp->ab_trail_handles[i] = trail_create(&shipp->ab_trails[i]);
            if (shipp->ab_trail_handles[i]) {
                trail_follow(shipp->ab_trail_handles[i], objp, &shipp->ab_trails[i].pt);
            }
        }
        return;
    }
    for (int i = 0; i < count; i++) {
        if (shipp->ab_trail_handles[i]) {
            trail_follow(shipp->ab_trail_handles[i], objp, &shipp->ab_trails[i].pt);
        }
    }
}

static void contrails_process(ship *shipp, const object *objp, const ship_class_info *sip)
{
    if (!contrails_allowed() || sip->contrail_count <= 0) {
        return;
    }
    const int count = sip->contrail_count < MAX_SHIP_CONTRAILS ? sip->contrail_count : MAX_SHIP_CONTRAILS;
    // At exactly the threshold the contrails stay; below it they are let go.
    if (objp->phys_info.fspeed < (float)Mission_info.contrail_speed_threshold) {
        trails_let_go(shipp->trail_handles, MAX_SHIP_TRAIL_HANDLES);
        return;
    }
    if (!any_trail(shipp->trail_handles, MAX_SHIP_TRAIL_HANDLES)) {
        for (int i = 0; i < count && i < MAX_SHIP_TRAIL_HANDLES; i++) {
            const trail_params p = contrail_params(&sip->contrails[i]);
            trail *t = trail_create(&p);
            shipp->trail_handles[i] = t;
            if (t) {
                vec3d world;
                trail_world_point(&world, objp, &p.pt);
                // Two segments start at the same point: the first stays behind as the trail's
                // beginning, while the second is the newest one, which trail_follow moves with the
                // ship until the interval runs out.
                trail_add_segment(t, &world);
                trail_add_segment(t, &world);
            }
        }
        return;
    }
    for (int i = 0; i < count && i < MAX_SHIP_TRAIL_HANDLES; i++) {
        if (shipp->trail_handles[i]) {
            trail_follow(shipp->trail_handles[i], objp, &sip->contrails[i].pt);
        }
    }
}

void contrail_ship_process(ship *shipp)
{
    if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS || shipp->ship_class < 0 ||
        shipp->ship_class >= Num_ship_classes) {
        return;
    }
    const object *objp = &obj_array[shipp->objnum];
    if (objp->type != OBJ_SHIP) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    afterburner_trails_process(shipp, objp, sip);
    contrails_process(shipp, objp, sip);
}
